// One sound the game can play: its id, its clip, the mixer group its voices feed, its
// base volume, how many voices it gets (how many copies can sound at once) and whether
// they loop. A plain record of the sound manager's configuration, usually read from the
// sound-list resource.
//
// Resource format (LoadList("SoundList") reads SoundList.json among the built-in resources):
//   {"sounds": [
//     {"id": "fx_click", "clip": "audio/fx_click.ogg", "soundGroup": "Effects",
//      "volume": 1.0, "maxSources": 2, "loop": false},
//     {"id": "music_home", "clip": "audio/music_home.ogg", "soundGroup": "Music", "loop": true}]}
// "id": required, unique, one of the SoundIds. "clip": an OGG Vorbis or WAV file, as a
// path below the resources folder. "soundGroup": one of the SoundGroupIds (none: the
// voices bypass the mixer groups). "volume": linear 0-1, default 1. "maxSources": 0-32,
// default 1. "loop": default false. A bad field is reported and its default used; an
// entry without a usable id, or repeating one, is reported and left out.
//
// The clips decode on the audio decode threads (AudioClip::LoadAsync): the list is there
// at once and each clip becomes ready a little later (AudioClip::WaitUntilDecoded waits
// for them all). Until then a looping sound asked to play waits for its clip and an
// effect is skipped. The clip of a looping sound that lasts more than
// AudioClip::StreamAfterSeconds (the music) is streamed while it plays rather than held
// decoded (when the first sound naming the file loops).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class AudioClip;

struct SoundAsset {
    static constexpr int MaxSources = 32;

    std::string id;
    std::shared_ptr<AudioClip> clip;  // null, or failed to decode: the sound's voices stay silent
    float volume = 1.0f;              // linear, 0-1
    int maxSources = 1;
    bool loop = false;
    std::string soundGroup;

    // The list in the named resource, clips loading (each file once). Problems are logged
    // (one line each, naming the file; a clip's own from its decode thread) and the rest of
    // the list is kept; a missing or unreadable resource gives an empty list.
    static std::vector<SoundAsset> LoadList(std::string_view name);

    // The list in text, clips read below clipRoot; source names the text in messages.
    static std::vector<SoundAsset> ParseList(std::string_view text, const std::filesystem::path& clipRoot,
                                             std::string_view source);
};

}  // namespace quodra
