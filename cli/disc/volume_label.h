// The label of a disc's image: what a player or a computer shows for it.
#pragma once

#include <string>

namespace tamomakemenu {

constexpr size_t kMostLabelCharacters = 32;

// The label `text` becomes in the image's ISO 9660 volume, of d-characters
// (A-Z, 0-9, _) alone: its letters upper-cased, its digits kept, every run
// of other characters (underscores among them) one underscore, none at
// either end; empty when nothing is left.
std::string VolumeLabelOf(const std::string& text);

// The label of an image of the disc folder `folder` when none is given:
// the folder's name as VolumeLabelOf makes it, its first 32 characters;
// "DVD_VIDEO" when nothing of it is left.
std::string DefaultVolumeLabel(const std::string& folder);

}  // namespace tamomakemenu
