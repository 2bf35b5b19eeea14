/*
 * Gives fixed text ids for fifteen achievements and two leaderboards. It is a plain table of
 * compile-time constants with no state and no order of use; here the text of each id is the same
 * as its constant's name.
 */
#pragma once

// Ids of the game's entry in the online-games service.
class GameServicesProps {
public:
    // Deleted because the members are all static: they are read through the class name, with no
    // object.
    GameServicesProps() = delete;

    // The ids are const char*, so == between two of them compares addresses; compare the text
    // instead, for example through std::string.
    static constexpr const char* achievement_customizer = "achievement_customizer";
    static constexpr const char* achievement_terminator = "achievement_terminator";
    static constexpr const char* achievement_demolition_man = "achievement_demolition_man";
    static constexpr const char* achievement_annihilator = "achievement_annihilator";
    static constexpr const char* achievement_first_blood = "achievement_first_blood";
    static constexpr const char* achievement_flag_bearer = "achievement_flag_bearer";
    static constexpr const char* achievement_full_metal_jacket = "achievement_full_metal_jacket";
    static constexpr const char* achievement_destroyer = "achievement_destroyer";
    static constexpr const char* achievement_collector = "achievement_collector";
    static constexpr const char* achievement_predator = "achievement_predator";
    static constexpr const char* achievement_king_of_the_hill = "achievement_king_of_the_hill";
    static constexpr const char* achievement_eagle_eye = "achievement_eagle_eye";
    static constexpr const char* achievement_beast = "achievement_beast";
    static constexpr const char* achievement_headhunter = "achievement_headhunter";
    static constexpr const char* achievement_pharmacist = "achievement_pharmacist";

    static constexpr const char* leaderboard_experience = "leaderboard_experience";
    static constexpr const char* leaderboard_kills = "leaderboard_kills";
};
