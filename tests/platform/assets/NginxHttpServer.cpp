/*
 * Starts an nginx process for the tests and stops it again. The constructor finds the program,
 * opens a listening socket on a free loopback port, writes a configuration for that port and
 * spawns nginx with the socket inherited. When a step it checks fails, it leaves a message in
 * m_error and m_pid at -1, which is how Running tells the difference. The destructor relies on the
 * same value to know whether there is a process to end.
 */
#include "NginxHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace quodra::testing {
namespace fs = std::filesystem;

// PATH is searched in its own order and /usr/sbin last, since that folder is often not on an
// ordinary user's PATH. Empty entries, which a shell would take as the current folder, are
// skipped. With PATH unset only /usr/sbin is tried.
std::optional<fs::path> NginxHttpServer::FindBinary() {
    std::vector<fs::path> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream list(path);
        for (std::string folder; std::getline(list, folder, ':');)
            if (!folder.empty()) folders.emplace_back(folder);
    }
    folders.emplace_back("/usr/sbin");
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder / "nginx";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

NginxHttpServer::NginxHttpServer(const fs::path& root, const fs::path& workFolder) : m_workFolder(workFolder) {
    const std::optional<fs::path> binary = FindBinary();
    if (!binary) {
        m_error = "nginx is not installed (looked on PATH and in /usr/sbin): tools/install-deps installs it (Debian "
                  "package nginx)";
        return;
    }
    fs::create_directories(m_workFolder);

    // Not close-on-exec: nginx takes it over through the NGINX variable.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so test runs side by side do not collide. The
    // getsockname call below writes the chosen port back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The chain stops at the first call that fails, so errno belongs to that call. The message is
    // built before the socket is closed, because close may change errno.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 128) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        m_error = std::string("no loopback port for nginx: ") + std::strerror(errno);
        if (listener >= 0) ::close(listener);
        return;
    }
    m_port = ntohs(address.sin_port);

    // Made absolute so that the paths in the configuration and arguments do not depend on which
    // folder nginx takes relative names from.
    const fs::path dir = fs::absolute(m_workFolder);
    // The listen line must name the same address and port as the socket opened above: nginx
    // matches inherited sockets to its listen directives by address, and would otherwise try to
    // open one of its own.
    const fs::path conf = dir / "nginx.conf";
    // A master with one worker: nginx's single-process mode does not take inherited
    // sockets. Run as root (as in CI), the worker stays root to read the test's folders.
    std::ofstream(conf) << "daemon off;\n"
                           "worker_processes 1;\n"
                        << (::geteuid() == 0 ? "user root;\n" : "") << "pid " << (dir / "nginx.pid").string() << ";\n"
                        << "error_log " << (dir / "error.log").string() << " warn;\n"
                        << "events { worker_connections 256; }\n"
                           "http {\n"
                           "  access_log "
                        << (dir / "access.log").string() << ";\n"
                        << "  client_body_temp_path " << (dir / "client_body").string() << ";\n"
                        << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
                        << "  fastcgi_temp_path " << (dir / "fastcgi").string() << ";\n"
                        << "  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n"
                        << "  scgi_temp_path " << (dir / "scgi").string() << ";\n"
                        << "  default_type application/octet-stream;\n"
                           "  sendfile on;\n"
                           "  keepalive_requests 100000;\n"
                           "  server {\n"
                           "    listen 127.0.0.1:"
                        << m_port << ";\n"
                        << "    root " << fs::absolute(root).string() << ";\n"
                        << "  }\n"
                           "}\n";

    // An NGINX entry this process already has is dropped, so that the child sees just the one
    // added here. With descriptor 5 that entry reads "NGINX=5;", where the semicolon ends the
    // number.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("NGINX=")) environment.emplace_back(*entry);
    environment.push_back("NGINX=" + std::to_string(listener) + ";");
    // These pointers lead into the strings of environment, so that vector must not change until
    // the spawn is done. The null at the end marks where the list stops, as it does for argv
    // below.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string program = binary->string();
    const std::string confText = conf.string();
    const std::string prefix = dir.string() + "/";
    const std::string errorLog = (dir / "error.log").string();
    // -e names the error log on the command line, so that problems met before the configuration is
    // read land in the same file.
    std::vector<std::string> args = {program, "-e", errorLog, "-p", prefix, "-c", confText};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = (dir / "nginx.out").string();
    // The actions run in the order they are added: standard output goes to the file first, and
    // standard error is then made a copy of it. The other way round, standard error would keep its
    // old target.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn returns the error number and does not promise to set errno, so the message below
    // is made from the returned value.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The child has its own copy of the listening socket by now, so this process closes its one
    // whether or not the spawn worked. Kept open here, it would hold the port after nginx has
    // ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(listener);
    if (spawned != 0) {
        m_error = "nginx could not be started: " + std::string(std::strerror(spawned));
        return;
    }
    m_pid = pid;
}

// The check matters beyond saving work: kill with a process id of -1 would signal every process
// this user may signal. The loop repeats the wait when a signal interrupts it, so that the child
// is reaped and no zombie stays behind.
NginxHttpServer::~NginxHttpServer() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string NginxHttpServer::Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string NginxHttpServer::ErrorLog() const {
    std::ifstream in(m_workFolder / "error.log");
    std::stringstream text;
    text << in.rdbuf();
    std::ifstream out(m_workFolder / "nginx.out");
    text << out.rdbuf();
    return text.str();
}

}  // namespace quodra::testing
