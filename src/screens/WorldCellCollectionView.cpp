/*
 * Builds the list of cards from the worlds, tracks which one is selected and paints the picture
 * behind the strip. LoadWorlds assembles the items, UpdateData hands them to the carousel and the
 * scroller, and SelectCell marks a card and scrolls to it. Selections made by code and those
 * reported by the scroller meet in UpdateSelection, the place that sets a valid selectedIndex,
 * changes the background and refreshes the cards. Cards read that index from the shared context to
 * tell a centred tap from a side tap.
 */
#include "screens/WorldCellCollectionView.h"

#include "content/DataProvider.h"
#include "content/World.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/tween/Ease.h"
#include "platform/ui/CarouselScroller.h"
#include "screens/SceneryPicture.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace quodra {

void WorldCellCollectionView::Initialize() {
    // The base comes first: the lines below use Context() without a check and rely on it being
    // there.
    CarouselView::Initialize();
    Ref<WorldCellCollectionView> self(this);
    // The context is shared with the cards and may outlive this view, so its callbacks hold a Ref
    // and do nothing once the view is gone.
    Context()->OnCellSelected = [self](const WorldCellData& data) {
        if (self) self->SelectCell(data);
    };
    Context()->OnCellClicked = [self](const WorldCellData& data) {
        if (self) self->OnInternalCellClicked(data);
    };
    if (m_scroller) {
        m_scroller->OnValueChanged.Subscribe(this, &WorldCellCollectionView::OnScrolled);
        m_scroller->OnSelectionChanged.Subscribe(this, &WorldCellCollectionView::UpdateSelection);
    }
}

void WorldCellCollectionView::OnDestroy() {
    if (const std::shared_ptr<WorldCellContext> context = Context()) context->animations.ReleaseAll();
}

void WorldCellCollectionView::LoadWorlds(const std::vector<std::shared_ptr<const World>>& worlds) {
    std::vector<WorldCellData> items;
    bool loop = true;
    const DataProvider* provider = DataProvider::Instance();
    if (provider && (provider->RequirePreload() || provider->Preloading())) {
        // The null world makes the download card. It takes index 0, so the first real world is
        // then at index 1 and the selection below starts on the download card.
        items.emplace_back(nullptr);
        loop = false;
    }
    for (const std::shared_ptr<const World>& world : worlds) items.emplace_back(world);
    m_loop = loop;
    if (m_scroller) m_scroller->SetLoop(loop);
    // Read before the move below, after which items can no longer be asked.
    const bool any = !items.empty();
    UpdateData(std::move(items));
    if (any) SelectCell(0);
}

void WorldCellCollectionView::UpdateData(std::vector<WorldCellData> items) {
    // Taken before items is moved away; the scroller must get the same number of cards as the
    // carousel.
    const int count = static_cast<int>(items.size());
    Context()->selectedIndex = -1;  // until a card is selected in the new list
    UpdateContents(std::move(items));
    if (m_scroller) m_scroller->SetTotalCount(count);
}

void WorldCellCollectionView::SelectCell(int index) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("fx_swoosh");
    // Done before the scroll, so selectedIndex already names the target while the strip is still
    // moving and the cards react to taps accordingly.
    UpdateSelection(index);
    if (m_scroller) m_scroller->ScrollTo(index, kSelectSeconds, Ease::OutCubic);
}

void WorldCellCollectionView::SelectCell(const WorldCellData& cellData) {
    const std::vector<WorldCellData>& items = ItemsSource();
    // Matches by id, placeholder flag and world pointer, so data from an older list whose world
    // object was replaced is not found and the call does nothing.
    const auto found = std::find(items.begin(), items.end(), cellData);
    if (found != items.end()) SelectCell(static_cast<int>(found - items.begin()));
}

int WorldCellCollectionView::SelectedIndex() const { return Context() ? Context()->selectedIndex : -1; }

void WorldCellCollectionView::UpdateSelection(int index) {
    const std::vector<WorldCellData>& items = ItemsSource();
    // Keeps selectedIndex either -1 or a valid position in the list; an empty list rejects every
    // index.
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    Context()->selectedIndex = index;
    if (background) {
        const WorldCellData& item = items[static_cast<std::size_t>(index)];
        SceneryPicture::Set(background, item.World ? BackgroundOf(*item.World) : nullptr);
    }
    RefreshCells();
}

std::shared_ptr<const Sprite> WorldCellCollectionView::BackgroundOf(const World& world) {
    const std::shared_ptr<Sprite>& card = world.IconBackground();
    if (!card || !card->GetTexture()) return nullptr;
    // The pixel loop below visits the whole picture, so its result is kept per world id. A world
    // without a card texture returned above and is not stored, so it is tried again next time.
    if (const auto found = m_backgrounds.find(world.ID()); found != m_backgrounds.end()) return found->second;
    const Texture& source = *card->GetTexture();
    constexpr float kKept = 0.35f;  // of the card's colour; the rest is white
    std::shared_ptr<Texture> washed = Texture::Create(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const Color c = source.GetPixel(x, y);
            const float keep = kKept * c.a;  // the card's transparent corners turn white
            // Each channel moves from white towards the card's colour by keep. For an opaque
            // pixel, 0 becomes 0.65, 0.5 becomes 0.825 and 1 stays 1; at alpha 0 keep is 0 and the
            // result is pure white.
            washed->SetPixel(x, y, Color{1.0f - keep * (1.0f - c.r), 1.0f - keep * (1.0f - c.g),
                                         1.0f - keep * (1.0f - c.b), 1.0f});
        }
    washed->MarkChanged();
    washed->SetDisplayOnly(true);
    auto sprite = std::make_shared<const Sprite>(washed);
    m_backgrounds.emplace(world.ID(), sprite);
    return sprite;
}

void WorldCellCollectionView::OnInternalCellClicked(const WorldCellData& cellData) {
    // The download card has no world to report.
    if (cellData.IsLoadingPlaceholder) return;
    OnCellClicked.Raise(cellData.World);
}

}  // namespace quodra
