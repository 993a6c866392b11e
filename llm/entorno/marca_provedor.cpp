#include "llm/entorno/marca_provedor.hpp"

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <initializer_list>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

namespace campo = base::campo;

std::string normal(std::string_view texto) { return base::minusculasAscii(base::aparar(texto)); }

bool contem(const std::string& texto, std::initializer_list<std::string_view> palavras) {
  for (auto p : palavras)
    if (texto.find(p) != std::string::npos) return true;
  return false;
}

struct DadosDaMarca {
  std::string_view nome;
  std::string_view glifo;
  CorDaMarca cor;
};

constexpr CorDaMarca fixa(std::uint32_t claro, std::uint32_t escuro) { return {CorDoTema::fixa, claro, escuro}; }
constexpr CorDaMarca doTema(CorDoTema origem) { return {origem, 0, 0}; }

constexpr std::array<DadosDaMarca, 12> kMarcas{{
    {"zerezi", "\u2726", doTema(CorDoTema::primaria)},
    {"openai", "O", doTema(CorDoTema::sobreSuperficie)},
    {"anthropic", "A", fixa(0xD97757, 0xE89573)},
    {"gemini", "G", fixa(0x8E75B2, 0xB9A7E4)},
    {"copilot", "Co", doTema(CorDoTema::sobreSuperficie)},
    {"meta", "\u221E", fixa(0x0467DF, 0x72A7FF)},
    {"qwen", "Q", fixa(0x6950EF, 0x6950EF)},
    {"ollama", "Ol", doTema(CorDoTema::sobreSuperficie)},
    {"mistral", "Mi", fixa(0xFA520F, 0xFA520F)},
    {"deepseek", "D", fixa(0x5786FE, 0x5786FE)},
    {"openrouter", "OR", doTema(CorDoTema::sobreSuperficie)},
    {"generico", "\u2601", doTema(CorDoTema::primaria)},
}};

const DadosDaMarca& dados(MarcaProvedor m) { return kMarcas[static_cast<std::size_t>(m)]; }

bool presente(const std::string& v) { return !v.empty() && v != "null"; }

// The first character in capitals, a letter outside ASCII too.
std::string comMaiuscula(const std::string& peca) {
  if (peca.empty() || !g_utf8_validate(peca.data(), static_cast<gssize>(peca.size()), nullptr)) {
    std::string r = peca;
    if (!r.empty()) r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
    return r;
  }
  const char* resto = g_utf8_next_char(peca.c_str());
  gchar* primeira = g_utf8_strup(peca.c_str(), resto - peca.c_str());
  std::string r = std::string(primeira) + resto;
  g_free(primeira);
  return r;
}

// "2026-03-05" (a time may follow) as a local day.
std::optional<std::chrono::local_seconds> data(const nlohmann::json& periodo, const char* chave) {
  const std::string texto = base::aparar(campo::texto(periodo, chave));
  static const base::Regex padrao(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:$|[T ]))");
  auto m = padrao.buscar(texto);
  if (!m) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year(std::stoi(m->grupo(1)->texto)), month(unsigned(std::stoi(m->grupo(2)->texto))),
                           day(unsigned(std::stoi(m->grupo(3)->texto)))};
  if (!ymd.ok()) return std::nullopt;
  return local_seconds(local_days(ymd).time_since_epoch());
}

} // namespace

std::string_view nomeDaMarca(MarcaProvedor marca) { return dados(marca).nome; }
CorDaMarca corDaMarca(MarcaProvedor marca) { return dados(marca).cor; }
std::string_view glifoDaMarca(MarcaProvedor marca) { return dados(marca).glifo; }

GeometriaDaMarca geometriaDaMarca(double tamanho) { return {tamanho, 0.32 * tamanho, 0.62 * tamanho}; }

MarcaProvedor marcaProvedorDaResposta(std::string_view modelo, const ProviderProfile* perfil) {
  std::string doPerfil;
  if (perfil) {
    doPerfil = normal(perfil->runtimeId) + " " + normal(perfil->presetId.value_or("")) + " " + normal(perfil->id()) +
               " " + normal(perfil->name);
  } else {
    doPerfil = "   ";
  }
  // The profile decides first: a proxy named for one maker keeps its mark
  // whatever model it serves.
  if (contem(doPerfil, {"copilot"})) return MarcaProvedor::copilot;
  if (contem(doPerfil, {"codex", "openai"})) return MarcaProvedor::openai;
  if (contem(doPerfil, {"claude", "anthropic"})) return MarcaProvedor::anthropic;
  if (contem(doPerfil, {"gemini", "google"})) return MarcaProvedor::gemini;
  if (perfil && (normal(perfil->presetId.value_or("")) == "zerezi" || perfil->builtin)) return MarcaProvedor::zerezi;

  const std::string tudo = base::minusculasAscii(modelo) + " " + doPerfil;
  if (contem(tudo, {"claude", "anthropic"})) return MarcaProvedor::anthropic;
  if (contem(tudo, {"gemini"})) return MarcaProvedor::gemini;
  if (contem(tudo, {"copilot"})) return MarcaProvedor::copilot;
  if (contem(tudo, {"gpt-", "openai", "codex"})) return MarcaProvedor::openai;
  if (contem(tudo, {"deepseek"})) return MarcaProvedor::deepseek;
  if (contem(tudo, {"openrouter"})) return MarcaProvedor::openrouter;
  if (contem(tudo, {"mistral", "mixtral"})) return MarcaProvedor::mistral;
  if (contem(tudo, {"ollama"})) return MarcaProvedor::ollama;
  if (contem(tudo, {"qwen"})) return MarcaProvedor::qwen;
  if (contem(tudo, {"llama", "meta"})) return MarcaProvedor::meta;
  return MarcaProvedor::generico;
}

namespace uso_modelos {

std::string humanizarModelo(std::string_view idBruto) {
  const std::string id = base::aparar(idBruto);
  const std::string baixo = base::minusculasAscii(id);
  if (baixo.empty() || baixo == "null" || baixo == "desconhecido") return t("Modelo não identificado");
  if (baixo.starts_with("tamsel_operador") || baixo == "operador") return t("Zerezi ZU (operador)");
  if (baixo == "brenlo") return t("Zerezi (brenlo automática)");
  if (baixo == "zerezi" || baixo == "zerezi.zerezi") return "Zerezi";

  std::string resto = id.substr(id.rfind('/') == std::string::npos ? 0 : id.rfind('/') + 1);
  static const base::Regex prefixoDaConta(R"(^[a-z0-9]+_[a-z0-9_]+\.)");
  resto = prefixoDaConta.substituir(resto, "", base::Ocorrencias::primeira);
  static const base::Regex separador(R"([-_:\s]+)");
  static const base::Regex tamanho(R"(^a?\d+(\.\d+)?[bkm]$)", {.ignorarCaixa = true});
  static const base::Regex pontoEntreLetras(R"((?<=\p{L})\.(?=\p{L}))");

  std::string saida;
  std::size_t inicio = 0;
  auto pegar = [&](std::string peca) {
    if (peca.empty()) return;
    if (tamanho.testar(peca)) {
      for (auto& c : peca) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      peca = comMaiuscula(pontoEntreLetras.substituir(peca, " "));
    }
    if (!saida.empty()) saida += ' ';
    saida += peca;
  };
  for (const auto& m : separador.todas(resto)) {
    pegar(resto.substr(inicio, m.inicio() - inicio));
    inicio = m.fim();
  }
  pegar(resto.substr(inicio));
  if (saida.empty()) return t("Modelo não identificado");
  return saida;
}

std::string traduzirNomeDeModelo(std::string_view nome) {
  constexpr std::string_view kLocal = "IA local: ";
  if (nome.starts_with(kLocal)) return std::string(t("IA local")) + ": " + std::string(nome.substr(kLocal.size()));
  return Idioma::texto(nome);
}

std::string nomeDoModeloDeUso(const nlohmann::json& linha) {
  const std::string nome = base::aparar(campo::texto(linha, "nome"));
  const std::string modelo = base::aparar(campo::texto(linha, "modelo"));
  const std::string real = base::aparar(campo::texto(linha, "modelo_real"));
  const std::string principal = presente(nome) ? traduzirNomeDeModelo(nome) : humanizarModelo(modelo);
  if (!presente(real)) return principal;
  const std::string legivel = humanizarModelo(real);
  if (legivel == principal) return principal;
  return principal + " (" + legivel + ")";
}

std::string provedorDoModeloDeUso(const nlohmann::json& linha) {
  const std::string p = base::aparar(campo::texto(linha, "provedor"));
  return presente(p) ? Idioma::texto(p) : std::string();
}

std::optional<std::string> iconeDoModeloDeUso(std::string_view icone) {
  if (icone == "operador") return "network-workgroup-symbolic";
  if (icone == "brenlo") return "media-playlist-shuffle-symbolic";
  if (icone == "zerezi" || icone == "casa") return "starred-symbolic";
  if (icone == "local") return "computer-symbolic";
  return std::nullopt;
}

std::string rotuloDoPeriodoDeUso(const nlohmann::json& periodo) {
  if (!periodo.is_object()) return t("30 dias");
  const std::int64_t n = campo::inteiroOuTexto(periodo, "dias").value_or(30);
  const std::string emDias = std::to_string(n) + " " + t("dias");
  if (campo::booleano(periodo, "personalizado", false)) {
    auto de = data(periodo, "de");
    auto ate = data(periodo, "ate");
    if (!de || !ate) return emDias;
    const formatos::OpcoesDeData semAno{.incluirAno = false};
    if (*de == *ate) return formatos::formatarData(*de, semAno);
    return formatos::formatarData(*de, semAno) + "\u2013" + formatos::formatarData(*ate, semAno);
  }
  if (n <= 1) return t("hoje");
  return emDias;
}

std::string tituloComPeriodo(std::string_view titulo, const nlohmann::json& periodo) {
  return Idioma::texto(titulo) + " (" + rotuloDoPeriodoDeUso(periodo) + ")";
}

} // namespace uso_modelos

} // namespace zerezi
