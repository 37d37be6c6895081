// What the cells of the song lists and of the playlist tree hold: the columns by
// number and the list icons by index, as the lists are built at start-up.
#pragma once

namespace vd {

// Indices into the lists' image group, which counts from 1; 0 shows no icon.
namespace list_icon {
inline constexpr int kNone = 0;
inline constexpr int kAudition = 1;         // grey headphones
inline constexpr int kAuditionPlaying = 2;  // gold headphones: the row being played
inline constexpr int kDownload = 3;         // grey arrow
inline constexpr int kDownloadStarted = 4;  // pink arrow
inline constexpr int kCollect = 5;          // grey heart
inline constexpr int kCollected = 6;        // red heart; also a catalogue song in the playlist tree
inline constexpr int kTrend = 7;            // the trend list's badge
inline constexpr int kAlbum = 8;            // a collected album in the playlist tree
inline constexpr int kLocalFile = 9;        // a local file in the playlist tree
inline constexpr int kDeleteMark = 10;      // the dustbin on the tree row under the mouse
}  // namespace list_icon

// Columns of the catalogue song lists and of the album window's song list.
namespace song_column {
inline constexpr int kTitle = 1;
inline constexpr int kDuration = 2;
inline constexpr int kAudition = 3;
inline constexpr int kDownload = 4;  // catalogue lists only
inline constexpr int kCollect = 5;   // catalogue lists only
}  // namespace song_column

// Columns of the trend list.
namespace trend_column {
inline constexpr int kBadge = 1;
inline constexpr int kTitle = 2;
}  // namespace trend_column

// The playlist tree's columns in the order they are created (1 to 6).
namespace tree_column {
inline constexpr int kCaption = 1;      // a group row's caption
inline constexpr int kNetworkIcon = 2;  // a network song's icon
inline constexpr int kTitle = 3;        // a song's or an album's title
inline constexpr int kAlbumIcon = 4;
inline constexpr int kLocalIcon = 5;
inline constexpr int kDeleteMark = 6;
}  // namespace tree_column

}  // namespace vd
