/*
 * Builds the character shown beside the shop's lists. A figure is made under a stand, and its
 * joints receive hidden gear pieces and weapon models, one child per id and named by that id. The
 * holders of these children are handed to the figure's GearSwitcher and MenuPlayer, which share
 * the body renderer as well. The shop version adds the camera pose, a light and a drag area, and
 * stores the player in the controller. Catalogues and picture lists are counted while building, so
 * they should be loaded by then.
 */
#include "menus/ShopPreview.h"

#include <algorithm>
#include <string>

#include "core/InventoryController.h"
#include "core/ItemContainer.h"
#include "core/UiLayout.h"
#include "menus/GearSwitcher.h"
#include "menus/MenuPlayer.h"
#include "menus/PreviewDrag.h"
#include "menus/ShopController.h"
#include "platform/render/figure_builder.h"
#include "player/WeaponModels.h"

namespace menus {

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using render::FigureBuilder;

// Parenting with false keeps the local placement, so `at` is measured from the parent joint and
// not from the world origin.
GameObject* Holder(Transform* parent, const std::string& name, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(parent, false);
    go->transform().SetLocalPosition(at);
    return go;
}

// One piece per id, hidden, coloured by its id so neighbours are told apart.
GameObject* Pieces(Transform* joint, const std::string& name, int count, engine::MeshShape shape,
                   Vector3 at, Vector3 size) {
    GameObject* holder = Holder(joint, name);
    for (int id = 0; id < count; ++id) {
        GameObject* piece = Holder(&holder->transform(), std::to_string(id), at);
        auto* r = piece->AddComponent<engine::Renderer>();
        r->shape = shape;
        r->size = size;
        // Seven shades in turn: id 3 gives k = 0.5 and the colour 0.55, 0.5, 0.5, while id 7 gives
        // k = 0 and looks like id 0.
        const float k = static_cast<float>(id % 7) / 6.0f;
        r->material().color = {0.25f + 0.6f * k, 0.3f + 0.4f * (1 - k), 0.35f + 0.3f * k, 1};
        piece->SetActive(false);
    }
    return holder;
}

// The larger count wins, so an id known to just one of the two still has a piece: 8 records and 10
// pictures give 10. Rows in the shop stop at the smaller count.
int Count(std::size_t catalogue, std::size_t pictures) {
    return static_cast<int>(std::max(catalogue, pictures));
}

}  // namespace

// Each joint is looked up by name and may be missing; the matching field of the gear switcher or
// player is then left unset and the rest of the figure is still built.
MenuPlayer* BuildPreviewFigure(Transform& stand) {
    GameObject* figure = FigureBuilder::Build("MenuPlayer", {}, &stand);
    auto* player = figure->AddComponent<MenuPlayer>();
    auto* gear = figure->AddComponent<GearSwitcher>();
    if (Transform* spine = FigureBuilder::Find(*figure, "Spine"))
        for (engine::Renderer* r : spine->gameObject().GetComponentsInChildren<engine::Renderer>())
            if (r->skinned) {
                // The first skinned renderer under the spine is taken as the body. Both components
                // point at the same one, so a change of its material through either shows in both.
                r->material().color = engine::Color::white();
                gear->m_Skin = r;
                player->m_Body = r;
                break;
            }

    const ItemContainer* items = ItemContainer::m_Instance;
    const std::size_t none = 0;
    if (Transform* head = FigureBuilder::Find(*figure, FigureBuilder::kHeadGearPoint))
        gear->m_Head = Pieces(head, "HeadGear",
                              Count(InventoryController::m_HeadGears.size(),
                                    items ? items->GetHeadGears().size() : none),
                              engine::MeshShape::Sphere, {0, 0.04f, 0}, {0.26f, 0.12f, 0.28f});
    if (Transform* spine = FigureBuilder::Find(*figure, "Spine"))
        gear->m_Body = Pieces(spine, "BodyGear",
                              Count(InventoryController::m_BodyGears.size(),
                                    items ? items->GetBodyGears().size() : none),
                              engine::MeshShape::Box, {0, 0.22f, 0.02f}, {0.42f, 0.36f, 0.28f});
    // One count serves both feet, so an id has its piece on the left and on the right.
    const int feet =
        Count(InventoryController::m_FootGears.size(), items ? items->GetFootGears().size() : none);
    if (Transform* foot = FigureBuilder::Find(*figure, "Foot_L"))
        gear->m_FootL = Pieces(foot, "FootGearL", feet, engine::MeshShape::Box, {0, -0.02f, 0.04f},
                               {0.14f, 0.1f, 0.3f});
    if (Transform* foot = FigureBuilder::Find(*figure, "Foot_R"))
        gear->m_FootR = Pieces(foot, "FootGearR", feet, engine::MeshShape::Box, {0, -0.02f, 0.04f},
                               {0.14f, 0.1f, 0.3f});

    if (Transform* hand = FigureBuilder::Find(*figure, FigureBuilder::kWeaponPoint)) {
        GameObject* link = Holder(hand, "WeaponLink");
        const auto& catalogue = WeaponCatalogue();
        // Child index, child name and weapon id agree here, because ids run from 0 without gaps
        // and each gets a model.
        for (int id = 0; id < kWeaponClassCount; ++id) {
            GameObject* model = Holder(&link->transform(), std::to_string(id));
            const WeaponEntry& e = catalogue[static_cast<std::size_t>(id)];
            BuildWeaponModel(model->transform(), e.group, e.rowName, 0.8f);
            model->SetActive(false);
        }
        player->m_WeaponLink = link;
    }
    return player;
}

void BuildShopPreview(GameObject* camera, GameObject* canvas, ShopController& shop) {
    // From height 1.2 the view drops 0.1 per unit, so over the 3.8 units to the stand's depth its
    // centre falls to about 0.82, roughly the middle of a standing figure.
    camera->transform().SetPosition({0, 1.2f, 3.8f});
    camera->transform().SetForward({0, -0.1f, -1});
    GameObject* light = GameObject::Create("Light");
    light->AddComponent<engine::Light>();
    light->transform().SetEulerAngles({40, 150, 0});

    GameObject* stand = GameObject::Create("Preview");
    // Beside the stats panel, right of the lists (the camera looks down -z).
    stand->transform().SetPosition({-0.95f, 0, 0});
    MenuPlayer* player = BuildPreviewFigure(stand->transform());
    shop.m_MenuPlayer = player;

    // The area beside the stats panel: a drag across it turns the figure.
    GameObject* area = uilayout::Box("PreviewDrag", canvas, {640, -150}, {270, 520}, {0, 1});
    // Fully transparent: the image is there to give the pointer something to hit, not to be seen.
    area->AddComponent<ui::Image>()->color = {0, 0, 0, 0};
    area->AddComponent<PreviewDrag>()->m_Player = player;
}

}  // namespace menus
