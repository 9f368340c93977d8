#include "bench/collection.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <unordered_set>

namespace bench {

namespace {

constexpr const char* kWords[] = {
    "Adventure", "Air", "Alien", "Amidar", "Armor", "Assault", "Asteroids", "Atlantis", "Attack", "Bank", "Barnstorming",
    "Basketball", "Battle", "Beamrider", "Berzerk", "Blackjack", "Boxing", "Breakout", "Bridge", "Bowling", "Canyon",
    "Castle", "Centipede", "Championship", "Chase", "Chopper", "Circus", "City", "Combat", "Command", "Commando",
    "Cosmic", "Crystal", "Dark", "Deadly", "Defender", "Demon", "Desert", "Dig", "Dodge", "Donkey", "Double",
    "Dragon", "Dragster", "Duck", "Dungeon", "Earth", "Enduro", "Escape", "Fire", "Fishing", "Flag", "Football",
    "Fortress", "Freeway", "Frogger", "Frostbite", "Galaxian", "Gangster", "Ghost", "Golf", "Gopher", "Grand",
    "Gravitar", "Haunted", "Hero", "Hockey", "House", "Ice", "Invaders", "Jungle", "Joust", "Kaboom", "Kangaroo",
    "King", "Knight", "Kong", "Laser", "Lost", "Mad", "Magic", "Maze", "Megamania", "Midnight", "Missile", "Monster",
    "Moon", "Mountain", "Ms.", "Night", "Ninja", "Ocean", "Outlaw", "Pac-Man", "Patrol", "Phoenix", "Pinball",
    "Pitfall", "Planet", "Pole", "Position", "Pro", "Quest", "Racer", "Raid", "Raiders", "Real", "Revenge", "River",
    "Road", "Robot", "Runner", "Sea", "Secret", "Seaquest", "Shark", "Skiing", "Sky", "Slot", "Soccer", "Solar",
    "Space", "Spider", "Star", "Stampede", "Street", "Submarine", "Super", "Surround", "Tank", "Tennis", "Thunder",
    "Time", "Tower", "Trick", "Tunnel", "Turbo", "Venture", "Video", "War", "Warlords", "Wizard", "World", "Yars'",
    "Zaxxon", "Zone"};
constexpr const char* kRegions[] = {" (USA)", " (Europe)", " (Japan)", " (USA, Europe)", " (PAL)", " (NTSC)", ""};
constexpr const char* kTags[] = {"", "", "", " (Rev 1)", " (Rev 2)", " (Proto)", " (Beta)", " [!]", " [b1]", " [h1]",
                                 " [o1]", " (Hack)", " (Unl)", " (Demo)"};
constexpr const char* kExtensions[] = {".bin", ".a26", ".a78", ".BIN", ".A26"};

std::string cased(std::string word, unsigned how) {
    if (how == 1) {
        for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    } else if (how == 2) {
        for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return word;
}

}  // namespace

std::vector<std::string> collection_names(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::unordered_set<std::string> taken;
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    while (static_cast<int>(names.size()) < count) {
        std::string name;
        const unsigned words = random() % 4 + 1;
        // Most names keep one case throughout; some are all upper or all lower.
        const unsigned how = random() % 10 == 0 ? 1 + random() % 2 : 0;
        for (unsigned w = 0; w < words; ++w) {
            if (w > 0) name += ' ';
            name += cased(kWords[random() % std::size(kWords)], how);
        }
        name += kRegions[random() % std::size(kRegions)];
        name += kTags[random() % std::size(kTags)];
        // Collections this large hold many dumps of one title: a number tells them apart.
        if (random() % 2 == 0 || taken.count(name + ".bin") != 0) name += " " + std::to_string(random() % 100000);
        name += kExtensions[random() % std::size(kExtensions)];
        if (taken.insert(name).second) names.push_back(name);
    }
    return names;
}

void make_collection(const std::filesystem::path& dir, int count) {
    if (std::filesystem::exists(dir)) return;
    std::filesystem::create_directories(dir);
    std::vector<std::string> names = collection_names(count);
    names.emplace_back("TOLVANE.CFG");
    for (const std::string& name : names) {
        const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace bench
