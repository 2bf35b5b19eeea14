/*
 * Builds and serves the lists of asset names and skin materials that the game looks up by index.
 * RegisterTemplate registers a builder that creates an object, adds the component and fills its
 * lists through FillDefaultAssets. Awake claims the shared instance and keeps the object across
 * scene loads, and OnDestroy gives the claim up. Most names are generated from a prefix and a
 * number, while flags come from a fixed table. The lookups answer an unknown id or name with a
 * fallback instead of failing.
 */
#include "core/ItemContainer.h"

#include <cstdio>

#include "core/InventoryController.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace {

// Makes names from 00 upwards: "Skin" with a count of 3 gives Skin_00, Skin_01 and Skin_02. Two
// digits are a minimum width, so index 100 gives Skin_100. A count of 0 gives an empty list; a
// negative one must not be passed, as the cast would turn it into a huge size to reserve.
std::vector<std::string> Numbered(const char* prefix, int count) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    // Room for 63 characters and the terminator; snprintf would cut a longer name short without
    // overrunning the buffer. The prefixes used below are far shorter.
    char buf[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "%s_%02d", prefix, i);
        out.emplace_back(buf);
    }
    return out;
}

}  // namespace

// A flag's position is its index, from Afghanistan at 0 to World at 218, 219 names in all. Adding
// or removing a name anywhere before the end shifts the index of every later flag, so World would
// no longer be 218. The list is built once, on the first call, and shared by reference afterwards.
const std::vector<std::string>& ItemContainer::FlagNames() {
    // Flag 218, the one a new profile shows, is the neutral world flag.
    static const std::vector<std::string> kFlags = {
        "Afghanistan",
        "Albania",
        "Algeria",
        "Andorra",
        "Angola",
        "Antigua_and_Barbuda",
        "Argentina",
        "Armenia",
        "Australia",
        "Austria",
        "Azerbaijan",
        "Bahamas",
        "Bahrain",
        "Bangladesh",
        "Barbados",
        "Belarus",
        "Belgium",
        "Belize",
        "Benin",
        "Bhutan",
        "Bolivia",
        "Bosnia_and_Herzegovina",
        "Botswana",
        "Brazil",
        "Brunei",
        "Bulgaria",
        "Burkina_Faso",
        "Burundi",
        "Cambodia",
        "Cameroon",
        "Canada",
        "Cape_Verde",
        "Central_African_Republic",
        "Chad",
        "Chile",
        "China",
        "Colombia",
        "Comoros",
        "Congo",
        "Costa_Rica",
        "Croatia",
        "Cuba",
        "Cyprus",
        "Czechia",
        "Denmark",
        "Djibouti",
        "Dominica",
        "Dominican_Republic",
        "DR_Congo",
        "Ecuador",
        "Egypt",
        "El_Salvador",
        "Equatorial_Guinea",
        "Eritrea",
        "Estonia",
        "Eswatini",
        "Ethiopia",
        "Fiji",
        "Finland",
        "France",
        "Gabon",
        "Gambia",
        "Georgia",
        "Germany",
        "Ghana",
        "Greece",
        "Grenada",
        "Guatemala",
        "Guinea",
        "Guinea_Bissau",
        "Guyana",
        "Haiti",
        "Honduras",
        "Hungary",
        "Iceland",
        "India",
        "Indonesia",
        "Iran",
        "Iraq",
        "Ireland",
        "Israel",
        "Italy",
        "Ivory_Coast",
        "Jamaica",
        "Japan",
        "Jordan",
        "Kazakhstan",
        "Kenya",
        "Kiribati",
        "Kosovo",
        "Kuwait",
        "Kyrgyzstan",
        "Laos",
        "Latvia",
        "Lebanon",
        "Lesotho",
        "Liberia",
        "Libya",
        "Liechtenstein",
        "Lithuania",
        "Luxembourg",
        "Madagascar",
        "Malawi",
        "Malaysia",
        "Maldives",
        "Mali",
        "Malta",
        "Marshall_Islands",
        "Mauritania",
        "Mauritius",
        "Mexico",
        "Micronesia",
        "Moldova",
        "Monaco",
        "Mongolia",
        "Montenegro",
        "Morocco",
        "Mozambique",
        "Myanmar",
        "Namibia",
        "Nauru",
        "Nepal",
        "Netherlands",
        "New_Zealand",
        "Nicaragua",
        "Niger",
        "Nigeria",
        "North_Korea",
        "North_Macedonia",
        "Norway",
        "Oman",
        "Pakistan",
        "Palau",
        "Palestine",
        "Panama",
        "Papua_New_Guinea",
        "Paraguay",
        "Peru",
        "Philippines",
        "Poland",
        "Portugal",
        "Qatar",
        "Romania",
        "Russia",
        "Rwanda",
        "Saint_Kitts_and_Nevis",
        "Saint_Lucia",
        "Saint_Vincent",
        "Samoa",
        "San_Marino",
        "Sao_Tome_and_Principe",
        "Saudi_Arabia",
        "Senegal",
        "Serbia",
        "Seychelles",
        "Sierra_Leone",
        "Singapore",
        "Slovakia",
        "Slovenia",
        "Solomon_Islands",
        "Somalia",
        "South_Africa",
        "South_Korea",
        "South_Sudan",
        "Spain",
        "Sri_Lanka",
        "Sudan",
        "Suriname",
        "Sweden",
        "Switzerland",
        "Syria",
        "Taiwan",
        "Tajikistan",
        "Tanzania",
        "Thailand",
        "Timor_Leste",
        "Togo",
        "Tonga",
        "Trinidad_and_Tobago",
        "Tunisia",
        "Turkey",
        "Turkmenistan",
        "Tuvalu",
        "Uganda",
        "Ukraine",
        "United_Arab_Emirates",
        "United_Kingdom",
        "United_States",
        "Uruguay",
        "Uzbekistan",
        "Vanuatu",
        "Vatican_City",
        "Venezuela",
        "Vietnam",
        "Yemen",
        "Zambia",
        "Zimbabwe",
        "Aruba",
        "Bermuda",
        "Cayman_Islands",
        "Curacao",
        "Faroe_Islands",
        "Greenland",
        "Guam",
        "Hong_Kong",
        "Macau",
        "New_Caledonia",
        "Puerto_Rico",
        "Scotland",
        "Wales",
        "England",
        "Northern_Ireland",
        "Catalonia",
        "Basque_Country",
        "Gibraltar",
        "Isle_of_Man",
        "Jersey",
        "Guernsey",
        "World",
    };
    return kFlags;
}

void ItemContainer::RegisterTemplate() {
    // The lists are filled before the builder returns, so whoever receives the object finds them
    // complete.
    engine::Templates::Register(kTemplateName, [] {
        engine::GameObject* go = engine::GameObject::Create(kTemplateName);
        go->AddComponent<ItemContainer>()->FillDefaultAssets();
        return go;
    });
}

// Can be called again with the same result: the skin materials are cleared before being appended,
// and the other lists are replaced whole. References returned earlier by GetPlayerSkin do not
// survive such a call.
void ItemContainer::FillDefaultAssets() {
    m_ClearSprite = "Clear";
    m_PlayerSkins.clear();
    for (const std::string& name : Numbered("Skin", kSkinCapacity)) {
        engine::Material m;
        m.name = name;
        // The material and its texture share one name, so skin 5 is the material Skin_05 with the
        // texture Skin_05.
        m.mainTexture = name;
        m_PlayerSkins.push_back(std::move(m));
    }
    // Uses the same count as the materials, so one skin id indexes both lists: id 5 pairs Skin_05
    // with SkinIcon_05.
    m_SkinSprites = Numbered("SkinIcon", kSkinCapacity);
    // The three gear lists have the same length, so an index that fits one of them fits the
    // others.
    m_HeadGears = Numbered("HeadGearIcon", kGearCapacity);
    m_BodyGears = Numbered("BodyGearIcon", kGearCapacity);
    m_FootGears = Numbered("FootGearIcon", kGearCapacity);
    m_WeaponSprites = Numbered("WeaponIcon", kWeaponCapacity);
    // Copies the table in its order, which makes the result of GetFlagIndex an index into
    // FlagNames as well.
    m_FlagTexturs = FlagNames();
}

// The claim made here is matched by the release in OnDestroy; the two must stay paired.
void ItemContainer::Awake() {
    Claim(this);
    engine::Object::DontDestroyOnLoad(&gameObject());
}

void ItemContainer::OnDestroy() {
    Release(this);
}

// An id outside the list, such as -1, gives an empty material. That material is static because the
// method returns a reference, which must outlive the call.
const engine::Material& ItemContainer::GetPlayerSkin(int _ID) const {
    static const engine::Material kNone;
    if (_ID < 0 || _ID >= static_cast<int>(m_PlayerSkins.size())) return kNone;
    return m_PlayerSkins[static_cast<std::size_t>(_ID)];
}

// Without a loaded profile this shows skin 0, the one a new profile starts with. An id from the
// profile still goes through the range check of the other overload.
const engine::Material& ItemContainer::GetPlayerSkin() const {
    const auto& profile = InventoryController::m_PlayerData;
    return GetPlayerSkin(profile ? profile->m_PlayerSkinID : 0);
}

// Searches from the start for an exact match, with case and underscores counting: "Albania" gives
// 1, while "New Zealand" does not match "New_Zealand". An unknown name gives 0, the same answer as
// for the first flag.
int ItemContainer::GetFlagIndex(std::string_view _Name) const {
    for (std::size_t i = 0; i < m_FlagTexturs.size(); ++i) {
        if (m_FlagTexturs[i] == _Name) return static_cast<int>(i);
    }
    return 0;
}
