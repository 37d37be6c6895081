// Playing a track of the album window's list: the row gets the lit headphones
// and its song plays with the album's name before its title.
#pragma once

namespace vd {

class AlbumWindow;
class Transport;
struct ListPlays;
struct SharedState;

class AlbumWindowPlays {
public:
    AlbumWindowPlays(AlbumWindow& window, SharedState& state, Transport& transport, ListPlays& plays);

    // Cell clicks of the track list go to the list plays. UI thread.
    void bind();
    // A list-play handler: row 1.. of the album's songs; the column is not used.
    void playAlbumWindowTrack(int row, int column);

private:
    AlbumWindow& window_;
    SharedState& state_;
    Transport& transport_;
    ListPlays& plays_;
    int albumSongRow_ = 0;  // the row with the lit headphones; only the list plays touch it
};

}  // namespace vd
