// A page that proves the web libraries link and run: it draws a sprite that went through
// libpng and a line of TTF text, each frame, until the tab closes. It plays nothing, but
// opens SDL2_mixer's decoders, steps a Box2D world and queries SQLite, and logs what they gave.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <box2d/box2d.h>
#include <emscripten.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kSpriteSize = 64;
// Baked into the page's data by --preload-file.
constexpr const char* kFontPath = "/probe/DejaVuSans.ttf";
constexpr const char* kSpritePath = "/tmp/probe-sprite.png";

struct Probe {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* sprite = nullptr;
  SDL_Texture* text = nullptr;
  int textWidth = 0;
  int textHeight = 0;
  Uint32 startTicks = 0;
};

bool fail(const char* what, const char* why) {
  std::fprintf(stderr, "probe: %s: %s\n", what, why);
  return false;
}

// A ring drawn pixel by pixel, written as PNG and read back, so both halves of libpng run.
SDL_Texture* makeSprite(SDL_Renderer* renderer) {
  SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormat(0, kSpriteSize, kSpriteSize, 32, SDL_PIXELFORMAT_RGBA32);
  if (drawn == nullptr) return nullptr;
  auto* pixels = static_cast<Uint32*>(drawn->pixels);
  const float centre = (kSpriteSize - 1) / 2.0F;
  for (int y = 0; y < kSpriteSize; ++y) {
    for (int x = 0; x < kSpriteSize; ++x) {
      const float distance = std::hypot(x - centre, y - centre);
      const bool inRing = distance < centre && distance > centre * 0.55F;
      pixels[y * (drawn->pitch / 4) + x] =
          inRing ? SDL_MapRGBA(drawn->format, 255, 160, 0, 255) : SDL_MapRGBA(drawn->format, 0, 0, 0, 0);
    }
  }
  const bool saved = IMG_SavePNG(drawn, kSpritePath) == 0;
  SDL_FreeSurface(drawn);
  if (!saved) return nullptr;
  SDL_Surface* loaded = IMG_Load(kSpritePath);
  if (loaded == nullptr) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, loaded);
  SDL_FreeSurface(loaded);
  return texture;
}

SDL_Texture* makeText(SDL_Renderer* renderer, int& width, int& height) {
  TTF_Font* font = TTF_OpenFont(kFontPath, 28);
  if (font == nullptr) return nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, "Quodra on the web", SDL_Color{255, 255, 255, 255});
  TTF_CloseFont(font);
  if (surface == nullptr) return nullptr;
  width = surface->w;
  height = surface->h;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  return texture;
}

// A ball dropped from 10 m for one second must have fallen about g/2 metres.
float fallenInOneSecond() {
  b2World world(b2Vec2(0.0F, -9.8F));
  b2BodyDef definition;
  definition.type = b2_dynamicBody;
  definition.position.Set(0.0F, 10.0F);
  b2Body* ball = world.CreateBody(&definition);
  b2CircleShape shape;
  shape.m_radius = 0.5F;
  ball->CreateFixture(&shape, 1.0F);
  for (int step = 0; step < 60; ++step) world.Step(1.0F / 60.0F, 8, 3);
  return 10.0F - ball->GetPosition().y;
}

// Counts rows through a real statement rather than only asking for the version.
int sqliteRowCount() {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return -1;
  int rows = -1;
  const char* sql = "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3);";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    rows = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

void drawFrame(void* state) {
  Probe& probe = *static_cast<Probe*>(state);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
  }
  const float seconds = (SDL_GetTicks() - probe.startTicks) / 1000.0F;
  SDL_SetRenderDrawColor(probe.renderer, 30, 60, 120, 255);
  SDL_RenderClear(probe.renderer);
  // The sprite circles so a still screenshot and a moving one can be told apart.
  const SDL_Rect spriteRect{static_cast<int>(kWidth / 2 + 120 * std::cos(seconds)) - kSpriteSize / 2,
                            static_cast<int>(kHeight / 2 + 60 * std::sin(seconds)) - kSpriteSize / 2,
                            kSpriteSize, kSpriteSize};
  SDL_RenderCopy(probe.renderer, probe.sprite, nullptr, &spriteRect);
  const SDL_Rect textRect{(kWidth - probe.textWidth) / 2, 16, probe.textWidth, probe.textHeight};
  SDL_RenderCopy(probe.renderer, probe.text, nullptr, &textRect);
  SDL_RenderPresent(probe.renderer);
}

bool start(Probe& probe) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init", SDL_GetError());
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return fail("IMG_Init", IMG_GetError());
  if (TTF_Init() != 0) return fail("TTF_Init", TTF_GetError());
  probe.window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
  if (probe.window == nullptr) return fail("SDL_CreateWindow", SDL_GetError());
  probe.renderer = SDL_CreateRenderer(probe.window, -1, SDL_RENDERER_ACCELERATED);
  if (probe.renderer == nullptr) return fail("SDL_CreateRenderer", SDL_GetError());
  probe.sprite = makeSprite(probe.renderer);
  if (probe.sprite == nullptr) return fail("sprite", IMG_GetError());
  probe.text = makeText(probe.renderer, probe.textWidth, probe.textHeight);
  if (probe.text == nullptr) return fail("text", TTF_GetError());
  SDL_RendererInfo info;
  SDL_GetRendererInfo(probe.renderer, &info);
  const int decoders = Mix_Init(MIX_INIT_OGG);
  std::printf("probe: ready, renderer %s, ogg decoder %s, fell %.2f m, sqlite %s counted %d rows\n", info.name,
              (decoders & MIX_INIT_OGG) != 0 ? "yes" : "no", fallenInOneSecond(), sqlite3_libversion(),
              sqliteRowCount());
  probe.startTicks = SDL_GetTicks();
  return true;
}

} // namespace

int main() {
  // Static: main is left without returning once the loop starts, and the loop keeps using it.
  static Probe probe;
  if (!start(probe)) return 1;
  // The browser owns the loop: one call a display frame.
  emscripten_set_main_loop_arg(drawFrame, &probe, 0, 1);
  return 0;
}
