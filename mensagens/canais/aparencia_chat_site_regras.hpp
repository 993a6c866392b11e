#pragma once
// The rules the site-chat preview draws by: colours read from the record,
// the contrast that keeps text legible, the texts a visitor reads in the
// chat window, and where the window and the launcher go in the frame. Plain
// functions, so they are checked without a display.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi {

// Colours are 0xAARRGGBB, opaque.
inline constexpr std::uint32_t kCorPadraoDoChatSite = 0xFF4F46E5;

// The colour of "#RRGGBB" (either case); `reserva` for any other text.
std::uint32_t corDoChatSite(std::string_view texto, std::uint32_t reserva = kCorPadraoDoChatSite);
// Whether `texto` is "#" and six hexadecimal digits.
bool corValidaDoSite(std::string_view texto);

// WCAG 2.0 relative luminance and the contrast ratio of two colours.
double luminanciaDoSite(std::uint32_t cor);
double contrasteDoSite(std::uint32_t a, std::uint32_t b);
// `desejada` when it reads on `fundo` at 4.5:1; else the first of #111827,
// white and black that does; else black.
std::uint32_t textoComContrasteDoSite(std::uint32_t fundo, std::uint32_t desejada);

// What a visitor reads in the chat window, in `idioma` ("pt", "en", "es",
// "ja"): a language without a table reads Portuguese, an unknown key itself.
std::string textoDaJanelaDoSite(std::string_view chave, std::string_view idioma);

// Label of the standard pre-chat field "nome", "email" or "telefone": the
// form's own `rotulos` entry when it holds text, else the window text that
// `traduzir` gives for the field.
std::string rotuloDoCampoDoSite(const nlohmann::json* prechat, std::string_view campo,
                                const std::function<std::string(std::string_view)>& traduzir);
// Extra height the pre-chat form takes in the window (0 when it is off).
int alturaDoFormularioDaPrevia(const nlohmann::json* prechat);

// A field of the pre-chat form as the preview draws it.
struct CampoDaPrevia {
  std::string rotulo;
  bool obrigatorio = false;
};
// The fields shown, in order: name, then e-mail and telephone when asked,
// then every custom field that is a map.
std::vector<CampoDaPrevia> camposDaPrevia(const nlohmann::json* prechat,
                                          const std::function<std::string(std::string_view)>& traduzir);
// The consent line's text, or none when the form has no consent line.
std::optional<std::string> consentimentoDaPrevia(const nlohmann::json* prechat,
                                                 const std::function<std::string(std::string_view)>& traduzir);
// The form is drawn at all.
bool prechatLigado(const nlohmann::json* prechat);

// The colours of one build of the preview.
struct CoresDaPrevia {
  bool escuro = false;
  std::uint32_t principal = kCorPadraoDoChatSite;
  std::uint32_t fundoDaJanela = 0xFFFFFFFF;
  std::uint32_t textoDoCorpo = 0xFF172033;
  std::uint32_t textoDoCabecalho = 0xFFFFFFFF;
};
// `temaDaPrevia` is the visitor's system theme assumed for "auto"; without
// it `aplicativoEscuro` stands for it.
CoresDaPrevia coresDaPrevia(const nlohmann::ordered_json& aparencia, std::string_view cor,
                            const std::optional<std::string>& temaDaPrevia, bool aplicativoEscuro);

struct CaixaDaPrevia {
  double x = 0, y = 0, largura = 0, altura = 0, raio = 0;
  bool operator==(const CaixaDaPrevia&) const = default;
};

// What decides the frame's layout.
struct MedidasDaPrevia {
  double largura = 0, altura = 0;  // the frame
  bool celular = false;
  bool aEsquerda = false;
  std::string janela = "flutuante";
  std::string lancador = "bolha";
  int bordaX = 20, bordaY = 20, cantos = 16;
  int alturaDoFormulario = 0;
  double larguraDoTextoDaPilula = 0; // as laid out, before the cap
};

struct FormaDaPrevia {
  CaixaDaPrevia janela;
  CaixaDaPrevia lancador;
  bool painelLateral = false;
  double larguraMaximaDoTextoDaPilula = 0;
  // The page's margins, the panel's side taking the panel's width when open.
  double margemEsquerda = 12, margemDireita = 12;
};
FormaDaPrevia formaDaPrevia(const MedidasDaPrevia& m, bool aberta);

// The block's whole number at `chave`, `padrao` when it holds no number.
int numeroDaAparencia(const nlohmann::ordered_json& aparencia, const char* chave, int padrao);
// The block's text at `chave`, empty when it holds no text.
std::string textoDaAparencia(const nlohmann::ordered_json& aparencia, const char* chave);

} // namespace zerezi
