/*
 * Opens a collection from its folder and reads the files its catalogue lists. Open resolves the
 * folder, reads the catalogue through one descriptor, parses it and returns an immutable
 * collection or an error. CheckFile and Read then take each listed file the same way: Locate
 * confines its path to the root, and FileVerifier compares the result with the listed size and
 * SHA-256.
 */
#include "platform/assets/AssetCollection.h"

#include "platform/assets/ServerText.h"
#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace quodra {
namespace {

// Closes a file descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Every failure in Open leaves through here, so it is logged once and the caller gets a null
// collection with the same text.
AssetCollection::Opened Refuse(std::string error) {
    Log::Error(error);
    return {nullptr, std::move(error)};
}

}  // namespace

std::filesystem::path AssetCollection::EmbeddedRoot(const std::filesystem::path& assetsDir) {
    return assetsDir / "content";
}

AssetCollection::Opened AssetCollection::Open(const std::filesystem::path& root, const CatalogueLimits& limits) {
    namespace fs = std::filesystem;
    const fs::path named = root / kCatalogueFile;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec || base.empty()) return Refuse("Catalogue " + named.string() + ": its folder cannot be resolved");

    // The folder may be reached through links; the catalogue itself is never one (a link
    // planted in the download cache would make it read another file).
    const Descriptor file{::open((base / kCatalogueFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    const int fd = file.fd;
    if (fd < 0) {
        if (errno == ENOENT) return Refuse("Catalogue " + named.string() + ": the file is missing");
        if (errno == ELOOP)
            return Refuse("Catalogue " + named.string() + ": it is a symbolic link, which is not followed");
        return Refuse("Catalogue " + named.string() + ": it cannot be opened: " + std::strerror(errno));
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the type and size belong to the very file read
    // below even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) return Refuse("Catalogue " + named.string() + ": its size cannot be read");
    // O_NONBLOCK above lets the open return at once for a FIFO that has no writer; such a file, or
    // a folder, ends here before anything is read.
    if (!S_ISREG(info.st_mode)) return Refuse("Catalogue " + named.string() + ": it is not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Compared before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly the limit is accepted.
    if (size > limits.maxTextBytes)
        return Refuse("Catalogue " + named.string() + ": the file is " + std::to_string(size) +
                      " bytes, more than the limit of " + std::to_string(limits.maxTextBytes));

    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    // One read may return fewer bytes than asked for, so the loop goes on until the buffer is
    // full. A signal only repeats the call; zero means the file ended early.
    while (got < text.size()) {
        const ssize_t read = ::read(fd, text.data() + got, text.size() - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return Refuse("Catalogue " + named.string() + ": it cannot be read");
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    // Drops the unused zero bytes when the file shrank after its size was taken, so the parser
    // sees only what was read.
    text.resize(got);

    Catalogue::Result parsed = Catalogue::Parse(text, "Catalogue " + named.string(), limits);
    if (!parsed.error.empty()) return Refuse(std::move(parsed.error));
    return {std::make_shared<const AssetCollection>(std::move(parsed.catalogue), root), {}};
}

AssetCollection::AssetCollection(Catalogue catalogue, std::filesystem::path root)
    : m_catalogue(std::move(catalogue)), m_root(std::move(root)) {}

AssetPath::Confined AssetCollection::Locate(const CatalogueFile& file) const {
    return AssetPath::Confine(m_root, file.path);
}

FileVerifier::Check AssetCollection::CheckFile(const CatalogueFile& file) const {
    const AssetPath::Confined where = Locate(file);
    if (!where.Ok()) return {FileVerifier::Outcome::Refused, where.error};
    return FileVerifier::Verify(where.path, file.size, file.sha256);
}

// All or nothing: the first file that fails empties the list, so a caller never gets part of an
// asset.
AssetCollection::Loaded AssetCollection::Read(const CatalogueEntry& entry) const {
    Loaded loaded;
    loaded.data.guid = entry.guid;
    loaded.data.type = entry.type;
    loaded.data.name = entry.name;
    loaded.data.collection = Kind();
    loaded.data.files.reserve(entry.files.size());
    for (const CatalogueFile& file : entry.files) {
        const AssetPath::Confined where = Locate(file);
        FileVerifier::Read read = where.Ok() ? FileVerifier::ReadVerified(where.path, file.size, file.sha256)
                                             : FileVerifier::Read{{}, {FileVerifier::Outcome::Refused, where.error}};
        if (!read.check.Valid()) {
            loaded.error = "file " + ServerText::Escape(file.path) + ": " + read.check.reason;
            // A refused path counts as damaged too; only a missing file does not, as it may simply
            // not have been downloaded yet.
            loaded.damaged = read.check.outcome != FileVerifier::Outcome::Missing;
            loaded.data.files.clear();
            return loaded;
        }
        loaded.data.files.push_back({file.path, std::move(read.bytes)});
    }
    return loaded;
}

}  // namespace quodra
