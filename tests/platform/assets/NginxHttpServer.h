// A real nginx serving a folder on 127.0.0.1, for the download tests and benchmark. The
// listening socket is opened here and handed to nginx as an inherited socket, so it
// takes connections as soon as the constructor returns: nothing waits for nginx to start.
// nginx runs in the foreground (a master and one worker), with its configuration, pid
// file, logs and temporary folders in workFolder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quodra::testing {

class NginxHttpServer {
public:
    // The nginx program on PATH or in /usr/sbin; nothing when it is not installed.
    static std::optional<std::filesystem::path> FindBinary();

    NginxHttpServer(const std::filesystem::path& root, const std::filesystem::path& workFolder);
    // Stops nginx and waits for it to end.
    ~NginxHttpServer();
    NginxHttpServer(const NginxHttpServer&) = delete;
    NginxHttpServer& operator=(const NginxHttpServer&) = delete;

    bool Running() const { return m_pid > 0; }
    const std::string& Error() const { return m_error; }  // why it did not start
    std::string Url() const;                              // http://127.0.0.1:PORT
    std::string ErrorLog() const;                         // nginx's own error log, for messages

private:
    std::filesystem::path m_workFolder;
    std::string m_error;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace quodra::testing
