/*
 * Downloads one label from a real nginx serving a folder on disk, then downloads it again to see
 * that the cache is reused.
 */
#include "DownloadRig.h"
#include "NginxHttpServer.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::DownloadRig;
using testing::NginxHttpServer;
using testing::RemoteFixture;

TEST(ContentDownloaderNginxTest, DownloadsALabelFromARealStaticServer) {
    RemoteFixture remote;
    const std::size_t sizes[] = {1, 4096, 100000, 750000, 2000000, 3500000};
    // The spaces in "level 0" and the like check that paths survive the trip through a URL.
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        remote.AddFile("world" + std::to_string(i % 2) + "/level " + std::to_string(i) + "/picture.png", sizes[i]);
    remote.AddFile("later/music.ogg", 60000, {"later"});
    DownloadRig rig(remote);
    // The folders match the rig's bucketId and badge, from which the remote path is made.
    remote.WriteTo(rig.temp.Path() / "site/bucket-1/latest");

    NginxHttpServer nginx(rig.temp.Path() / "site", rig.temp.Path() / "nginx");
    ASSERT_TRUE(nginx.Running()) << nginx.Error();
    // Must come before the first Download(), which builds the client and the downloader from
    // config.
    rig.config.baseUrl = nginx.Url();

    const ContentDownloader::Result first = rig.Download();
    ASSERT_TRUE(first.succeeded) << first.error << "\nnginx says:\n" << nginx.ErrorLog();
    EXPECT_EQ(first.filesFetched, std::size(sizes));
    EXPECT_EQ(first.bytesToFetch, remote.BytesWithLabel("preload"));
    rig.ExpectLabelInCache();
    EXPECT_FALSE(std::filesystem::exists(rig.Cache() / "later/music.ogg"));

    const ContentDownloader::Result second = rig.Download();
    ASSERT_TRUE(second.succeeded) << second.error;
    EXPECT_EQ(second.filesFetched, 0u);
    EXPECT_EQ(second.filesReused, std::size(sizes));
}

}  // namespace
}  // namespace quodra
