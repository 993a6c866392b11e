#pragma once
// Which maker's mark goes next to an answer, a model or a provider, and the
// readable names of the usage page's rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class ProviderProfile;

enum class MarcaProvedor {
  zerezi,
  openai,
  anthropic,
  gemini,
  copilot,
  meta,
  qwen,
  ollama,
  mistral,
  deepseek,
  openrouter,
  generico,
};

// The value's name ("openai"), as the mark's key and accessible name use it.
std::string_view nomeDaMarca(MarcaProvedor marca);

// Where the mark's colour comes from: a fixed brand colour, or the theme.
enum class CorDoTema { fixa, primaria, sobreSuperficie };

struct CorDaMarca {
  CorDoTema origem = CorDoTema::fixa;
  std::uint32_t claro = 0;  // 0xRRGGBB, for a fixed colour
  std::uint32_t escuro = 0; // the dark theme's, equal to `claro` when it does not differ
};

CorDaMarca corDaMarca(MarcaProvedor marca);

// There is no brand-icon font here: each mark is a short glyph of its own
// (a sparkle, a cloud or the maker's initials), one per value.
std::string_view glifoDaMarca(MarcaProvedor marca);

// The mark's square: corner radius and glyph size for a side of `tamanho`.
struct GeometriaDaMarca {
  double lado;
  double raio;
  double glifo;
};
GeometriaDaMarca geometriaDaMarca(double tamanho);

// `perfil` may be null.
MarcaProvedor marcaProvedorDaResposta(std::string_view modelo, const ProviderProfile* perfil);

namespace uso_modelos {

std::string humanizarModelo(std::string_view id);
std::string traduzirNomeDeModelo(std::string_view nome);
// `linha`: a row of the account service's usage report.
std::string nomeDoModeloDeUso(const nlohmann::json& linha);
std::string provedorDoModeloDeUso(const nlohmann::json& linha);
// A GTK icon name for the kind of engine, none for the row's own mark.
std::optional<std::string> iconeDoModeloDeUso(std::string_view icone);
std::string rotuloDoPeriodoDeUso(const nlohmann::json& periodo);
std::string tituloComPeriodo(std::string_view titulo, const nlohmann::json& periodo);

} // namespace uso_modelos

} // namespace zerezi
