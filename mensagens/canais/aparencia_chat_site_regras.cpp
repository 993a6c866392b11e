#include "mensagens/canais/aparencia_chat_site_regras.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/texto.hpp"
#include "mensagens/canais/aparencia_chat_site.hpp"

namespace zerezi {

namespace aparencia_chat_site_regras_detalhe {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

double canalLinear(std::uint32_t cor, int deslocamento) {
  const double c = ((cor >> deslocamento) & 0xFF) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool verdadeiro(const nlohmann::json* mapa, const char* chave) {
  if (!mapa || !mapa->is_object()) return false;
  auto it = mapa->find(chave);
  return it != mapa->end() && it->is_boolean() && it->get<bool>();
}

std::string textoEm(const nlohmann::json& mapa, const char* chave) {
  if (!mapa.is_object()) return {};
  auto it = mapa.find(chave);
  return it != mapa.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The window texts: pt, en, es, ja.
struct TextoDaJanela {
  const char* chave;
  std::array<const char*, 4> textos;
};

constexpr TextoDaJanela kTextosDaJanela[] = {
    {"nome", {"Chat do site", "Website chat", "Chat del sitio", "サイトチャット"}},
    {"saudacao", {"Oi! Como posso ajudar?", "Hi! How can I help?", "¡Hola! ¿Cómo puedo ayudar?",
                  "こんにちは！ご用件をどうぞ。"}},
    {"escreva", {"Escreva uma mensagem…", "Write a message…", "Escribe un mensaje…", "メッセージを入力…"}},
    {"abrir", {"Abrir conversa", "Open chat", "Abrir conversación", "チャットを開く"}},
    {"prechat", {"Antes de começar", "Before we start", "Antes de comenzar", "開始前の確認"}},
    {"nomeCampo", {"Nome", "Name", "Nombre", "お名前"}},
    {"emailCampo", {"E-mail", "Email", "Correo", "メールアドレス"}},
    {"telefone", {"Telefone", "Phone", "Teléfono", "電話番号"}},
    {"consentimento",
     {"Aceito o tratamento dos meus dados para este atendimento.",
      "I consent to the use of my data for this support conversation.",
      "Acepto el uso de mis datos para esta atención.", "このサポートに必要な個人情報の取り扱いに同意します。"}},
    {"comecar", {"Começar conversa", "Start chat", "Iniciar conversación", "チャットを開始"}},
};

constexpr std::array<const char*, 4> kIdiomasDaJanela = {"pt", "en", "es", "ja"};

} // namespace aparencia_chat_site_regras_detalhe

nlohmann::ordered_json aparenciaPadraoDoSite(const nlohmann::json* guardado) {
  nlohmann::ordered_json r = nlohmann::ordered_json::object();
  r["lancador"] = "bolha";
  r["janela"] = "flutuante";
  r["tema"] = "auto";
  r["fonte"] = "herdar";
  r["borda_x"] = 20;
  r["borda_y"] = 20;
  r["cantos"] = 16;
  r["fundo"] = "#FFFFFF";
  r["texto"] = "#172033";
  r["texto_lancador"] = "";
  if (guardado && guardado->is_object())
    for (const auto& [chave, valor] : guardado->items()) r[chave] = valor;
  return r;
}

bool corValidaDoSite(std::string_view texto) {
  using namespace aparencia_chat_site_regras_detalhe;
  if (texto.size() != 7 || texto[0] != '#') return false;
  return std::all_of(texto.begin() + 1, texto.end(), [](char c) { return hex(c) >= 0; });
}

std::uint32_t corDoChatSite(std::string_view texto, std::uint32_t reserva) {
  using namespace aparencia_chat_site_regras_detalhe;
  if (!corValidaDoSite(texto)) return reserva;
  std::uint32_t r = 0;
  for (char c : texto.substr(1)) r = (r << 4) | static_cast<std::uint32_t>(hex(c));
  return 0xFF000000u | r;
}

double luminanciaDoSite(std::uint32_t cor) {
  using namespace aparencia_chat_site_regras_detalhe;
  return 0.2126 * canalLinear(cor, 16) + 0.7152 * canalLinear(cor, 8) + 0.0722 * canalLinear(cor, 0);
}

double contrasteDoSite(std::uint32_t a, std::uint32_t b) {
  const double la = luminanciaDoSite(a), lb = luminanciaDoSite(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t textoComContrasteDoSite(std::uint32_t fundo, std::uint32_t desejada) {
  constexpr double kMinimo = 4.5;
  if (contrasteDoSite(desejada, fundo) >= kMinimo) return desejada;
  for (std::uint32_t c : {0xFF111827u, 0xFFFFFFFFu, 0xFF000000u})
    if (contrasteDoSite(c, fundo) >= kMinimo) return c;
  return 0xFF000000u;
}

std::string textoDaJanelaDoSite(std::string_view chave, std::string_view idioma) {
  using namespace aparencia_chat_site_regras_detalhe;
  std::size_t coluna = 0;
  for (std::size_t i = 0; i < kIdiomasDaJanela.size(); ++i)
    if (idioma == kIdiomasDaJanela[i]) coluna = i;
  for (const auto& linha : kTextosDaJanela)
    if (chave == linha.chave) return linha.textos[coluna] ? linha.textos[coluna] : linha.textos[0];
  return std::string(chave);
}

std::string rotuloDoCampoDoSite(const nlohmann::json* prechat, std::string_view campo,
                                const std::function<std::string(std::string_view)>& traduzir) {
  using namespace aparencia_chat_site_regras_detalhe;
  if (prechat && prechat->is_object()) {
    auto rotulos = prechat->find("rotulos");
    if (rotulos != prechat->end() && rotulos->is_object()) {
      auto it = rotulos->find(std::string(campo));
      if (it != rotulos->end() && it->is_string()) {
        std::string r = base::aparar(it->get<std::string>());
        if (!r.empty()) return r;
      }
    }
  }
  if (campo == "email") return traduzir("emailCampo");
  if (campo == "telefone") return traduzir("telefone");
  return traduzir("nomeCampo");
}

bool prechatLigado(const nlohmann::json* prechat) {
  return aparencia_chat_site_regras_detalhe::verdadeiro(prechat, "ligado");
}

namespace aparencia_chat_site_regras_detalhe {

bool pedeEmail(const nlohmann::json* p) { return verdadeiro(p, "email") || verdadeiro(p, "email_obrigatorio"); }
bool pedeTelefone(const nlohmann::json* p) {
  return verdadeiro(p, "telefone") || verdadeiro(p, "telefone_obrigatorio");
}
// `campos` that is no list counts as none.
const nlohmann::json* camposDe(const nlohmann::json* p) {
  auto it = p->find("campos");
  return it != p->end() && it->is_array() ? &*it : nullptr;
}
bool temConsentimento(const nlohmann::json* p) {
  return verdadeiro(p, "consentimento_obrigatorio") || !base::aparar(textoEm(*p, "consentimento_texto")).empty();
}

} // namespace aparencia_chat_site_regras_detalhe

int alturaDoFormularioDaPrevia(const nlohmann::json* prechat) {
  using namespace aparencia_chat_site_regras_detalhe;
  if (!prechatLigado(prechat)) return 0;
  int n = 1 + (pedeEmail(prechat) ? 1 : 0) + (pedeTelefone(prechat) ? 1 : 0);
  if (const auto* campos = camposDe(prechat)) n += static_cast<int>(campos->size());
  return 46 * n + 30 + (temConsentimento(prechat) ? 44 : 0) - 60;
}

std::vector<CampoDaPrevia> camposDaPrevia(const nlohmann::json* prechat,
                                          const std::function<std::string(std::string_view)>& traduzir) {
  using namespace aparencia_chat_site_regras_detalhe;
  std::vector<CampoDaPrevia> r;
  if (!prechatLigado(prechat)) return r;
  r.push_back({rotuloDoCampoDoSite(prechat, "nome", traduzir), verdadeiro(prechat, "nome_obrigatorio")});
  if (pedeEmail(prechat))
    r.push_back({rotuloDoCampoDoSite(prechat, "email", traduzir), verdadeiro(prechat, "email_obrigatorio")});
  if (pedeTelefone(prechat))
    r.push_back({rotuloDoCampoDoSite(prechat, "telefone", traduzir), verdadeiro(prechat, "telefone_obrigatorio")});
  if (const auto* campos = camposDe(prechat))
    for (const auto& c : *campos)
      if (c.is_object()) r.push_back({textoEm(c, "rotulo"), verdadeiro(&c, "obrigatorio")});
  return r;
}

std::optional<std::string> consentimentoDaPrevia(const nlohmann::json* prechat,
                                                 const std::function<std::string(std::string_view)>& traduzir) {
  using namespace aparencia_chat_site_regras_detalhe;
  if (!prechatLigado(prechat) || !temConsentimento(prechat)) return std::nullopt;
  std::string texto = base::aparar(textoEm(*prechat, "consentimento_texto"));
  return texto.empty() ? traduzir("consentimento") : texto;
}

int numeroDaAparencia(const nlohmann::ordered_json& aparencia, const char* chave, int padrao) {
  auto it = aparencia.find(chave);
  if (it == aparencia.end() || !it->is_number()) return padrao;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return padrao;
  return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

std::string textoDaAparencia(const nlohmann::ordered_json& aparencia, const char* chave) {
  auto it = aparencia.find(chave);
  return it != aparencia.end() && it->is_string() ? it->get<std::string>() : std::string();
}

CoresDaPrevia coresDaPrevia(const nlohmann::ordered_json& aparencia, std::string_view cor,
                            const std::optional<std::string>& temaDaPrevia, bool aplicativoEscuro) {
  CoresDaPrevia c;
  const std::string tema = textoDaAparencia(aparencia, "tema");
  if (tema == "escuro") c.escuro = true;
  else if (tema == "auto") c.escuro = temaDaPrevia ? *temaDaPrevia == "escuro" : aplicativoEscuro;
  c.principal = corDoChatSite(cor);
  c.fundoDaJanela = c.escuro ? 0xFF121923u : corDoChatSite(textoDaAparencia(aparencia, "fundo"), 0xFFFFFFFFu);
  const std::uint32_t desejada = c.escuro ? 0xFFFFFFFFu : corDoChatSite(textoDaAparencia(aparencia, "texto"));
  c.textoDoCorpo = textoComContrasteDoSite(c.fundoDaJanela, desejada);
  c.textoDoCabecalho = textoComContrasteDoSite(c.principal, 0xFFFFFFFFu);
  return c;
}

FormaDaPrevia formaDaPrevia(const MedidasDaPrevia& m, bool aberta) {
  FormaDaPrevia f;
  const double W = m.largura, H = m.altura;
  const double X = std::clamp(m.bordaX, 8, 24), Y = std::clamp(m.bordaY, 8, 24);
  const double cantos = std::max(0, m.cantos);
  f.painelLateral = !m.celular && m.janela == "lateral";

  const double largura = m.celular ? W : std::clamp(0.68 * W, 160.0, 260.0);
  const double formulario = std::clamp(m.alturaDoFormulario, 0, 400);
  const double teto = H > 330 ? H - 94 : 236;
  const double usual = std::clamp((m.celular ? 286.0 : 236.0) + formulario, 0.0, std::max(0.0, teto));
  auto naBorda = [&](double l, double afastamento) { return m.aEsquerda ? afastamento : W - afastamento - l; };
  CaixaDaPrevia& j = f.janela;
  if (f.painelLateral) {
    j = {naBorda(largura, 0), 0, largura, H, 0};
  } else if (m.celular && m.janela == "tela_cheia") {
    j = {0, 0, W, H, 0};
  } else if (m.celular) {
    j = {0, H - usual, W, usual, cantos};
  } else {
    const double baixo = m.janela == "inferior" ? 0 : 78;
    j = {naBorda(largura, X), H - baixo - usual, largura, usual, cantos};
  }

  f.larguraMaximaDoTextoDaPilula = std::max(0.0, W - 110);
  CaixaDaPrevia& l = f.lancador;
  if (m.lancador == "aba") {
    l = {naBorda(44, 0), H - Y - 104, 44, 104, 12};
  } else if (m.lancador == "pilula") {
    // The bubble icon (22), a gap of 8 and the text, with 12 at each side.
    const double texto = std::clamp(m.larguraDoTextoDaPilula, 0.0, f.larguraMaximaDoTextoDaPilula);
    const double largura = 12 + 22 + 8 + texto + 12;
    l = {naBorda(largura, X), H - Y - 56, largura, 56, 28};
  } else {
    l = {naBorda(56, X), H - Y - 56, 56, 56, m.lancador == "bolha" ? 28.0 : 12.0};
  }

  if (aberta && f.painelLateral) (m.aEsquerda ? f.margemEsquerda : f.margemDireita) = largura;
  return f;
}

} // namespace zerezi
