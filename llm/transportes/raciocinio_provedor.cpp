#include "llm/transportes/raciocinio_provedor.hpp"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi::raciocinio_provedor {

namespace {

using ojson = nlohmann::ordered_json;

bool automatico(std::string_view nivel) { return nivel.empty() || nivel == "auto"; }

bool contem(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

// 0 when it does not parse (or does not fit).
std::int64_t numero(std::string_view digitos) {
  std::int64_t n = 0;
  auto [p, erro] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
  return erro == std::errc() && p == digitos.data() + digitos.size() ? n : 0;
}

std::string minusculas(std::string_view t) { return base::minusculasAscii(t); }

} // namespace

std::string paraTexto(FamiliaClaude familia) {
  switch (familia) {
  case FamiliaClaude::orcamento:
    return "FamiliaClaude.orcamento";
  case FamiliaClaude::adaptativo46:
    return "FamiliaClaude.adaptativo46";
  case FamiliaClaude::adaptativo:
    break;
  }
  return "FamiliaClaude.adaptativo";
}

ValorJson raciocinioOpenAi(const std::vector<std::string>& niveis, std::string_view baseUrl, bool casa,
                           std::string_view nivel) {
  ojson campos = ojson::object();
  if (automatico(nivel)) return campos;
  const std::string n(nivel);
  if (casa) {
    campos["reasoning_effort"] = n;
    if (n == "off") campos["enable_thinking"] = false;
    return campos;
  }
  if (std::find(niveis.begin(), niveis.end(), n) != niveis.end()) {
    campos["reasoning_effort"] = n;
    return campos;
  }
  std::string mapeado = "high";
  if (n == "off" || n == "minimal") mapeado = "minimal";
  else if (n == "low") mapeado = "low";
  else if (n == "medium") mapeado = "medium";
  if (contem(minusculas(baseUrl), "openrouter")) {
    campos["reasoning"] = {{"effort", mapeado == "minimal" ? std::string("low") : mapeado}};
  } else {
    campos["reasoning_effort"] = mapeado;
  }
  return campos;
}

FamiliaClaude familiaClaude(std::string_view modelo) {
  static const base::Regex padrao(R"((opus|sonnet|haiku)-(\d+)(?:-(\d+))?)");
  const std::string id = minusculas(modelo);
  if (contem(id, "fable") || contem(id, "mythos")) return FamiliaClaude::adaptativo;
  const auto m = padrao.buscar(id);
  if (!m) return FamiliaClaude::adaptativo;
  const std::int64_t maior = numero(m->grupo(2)->texto);
  // A date caught as the major number: the older ids put it right after the family word.
  if (maior >= 101) return FamiliaClaude::orcamento;
  std::int64_t menor = 0;
  if (const auto& g = m->grupo(3); g && g->texto.size() <= 2) menor = numero(g->texto);
  if (m->grupo(1)->texto == "haiku" || maior < 4) return FamiliaClaude::orcamento;
  if (maior == 4) {
    if (menor <= 5) return FamiliaClaude::orcamento;
    return menor == 6 ? FamiliaClaude::adaptativo46 : FamiliaClaude::adaptativo;
  }
  return FamiliaClaude::adaptativo;
}

bool _pensamentoSempreLigado(std::string_view modelo) {
  const std::string id = minusculas(modelo);
  return contem(id, "fable") || contem(id, "mythos") || contem(id, "opus-5") || contem(id, "sonnet-5");
}

RaciocinioAnthropic raciocinioAnthropic(std::string_view modelo, std::string_view nivel) {
  const FamiliaClaude f = familiaClaude(modelo);
  RaciocinioAnthropic r;
  if (automatico(nivel)) {
    r.temperatura = f != FamiliaClaude::adaptativo;
    r.maxTokens = f == FamiliaClaude::orcamento ? 8192 : 16384;
    return r;
  }
  const std::string n(nivel);
  if (f == FamiliaClaude::orcamento) {
    if (n == "off") return r;
    std::int64_t orcamento = 32768;
    if (n == "minimal") orcamento = 1024;
    else if (n == "low") orcamento = 2048;
    else if (n == "medium") orcamento = 6144;
    else if (n == "high") orcamento = 12288;
    else if (n == "xhigh") orcamento = 20480;
    r.temperatura = false;
    r.extras = ojson{{"thinking", {{"type", "enabled"}, {"budget_tokens", orcamento}}}};
    r.maxTokens = orcamento + 8192;
    return r;
  }
  std::string esforco = "max";
  if (n == "off" || n == "minimal" || n == "low") esforco = "low";
  else if (n == "medium") esforco = "medium";
  else if (n == "high") esforco = "high";
  else if (n == "xhigh") esforco = f == FamiliaClaude::adaptativo46 ? "high" : "xhigh";
  if (esforco == "low") r.maxTokens = 16384;
  else if (esforco == "medium") r.maxTokens = 24576;
  else if (esforco == "high") r.maxTokens = 32768;
  else r.maxTokens = 64000;
  ojson extras = ojson::object();
  if (n != "off" || _pensamentoSempreLigado(modelo)) {
    ojson pensamento = {{"type", "adaptive"}};
    if (f == FamiliaClaude::adaptativo) pensamento["display"] = "summarized";
    extras["thinking"] = std::move(pensamento);
  }
  extras["output_config"] = {{"effort", esforco}};
  r.extras = std::move(extras);
  r.temperatura = f == FamiliaClaude::adaptativo46 && n == "off";
  return r;
}

std::optional<ValorJson> raciocinioGemini(std::string_view modelo, std::string_view nivel) {
  if (automatico(nivel)) return std::nullopt;
  const std::string id = minusculas(modelo);
  const std::string n(nivel);
  const bool pensamentos = n != "off";
  if (contem(id, "gemini-3")) {
    const bool baixo = n == "off" || n == "minimal" || n == "low";
    return ValorJson(ojson{{"thinkingLevel", baixo ? "low" : "high"}, {"includeThoughts", pensamentos}});
  }
  // These models cannot go below 128.
  const bool piso = contem(id, "zuv");
  std::int64_t orcamento = -1; // the provider decides
  if (n == "off") orcamento = piso ? 128 : 0;
  else if (n == "minimal") orcamento = piso ? 128 : 512;
  else if (n == "low") orcamento = 1024;
  else if (n == "medium") orcamento = 4096;
  else if (n == "high") orcamento = 12288;
  else if (n == "xhigh") orcamento = 24576;
  return ValorJson(ojson{{"thinkingBudget", orcamento}, {"includeThoughts", pensamentos}});
}

bool _claudeSemEsforco(std::string_view modelo) {
  const std::string id = minusculas(base::aparar(modelo));
  if (id == "haiku" || id == "claude-haiku") return true;
  return contem(id, "haiku") && familiaClaude(id) == FamiliaClaude::orcamento;
}

std::optional<std::vector<std::string>> niveisDoRuntimeOficial(std::string_view ferramenta, std::string_view modelo) {
  if (ferramenta == "codex") return std::nullopt;
  if (ferramenta == "claude" && !_claudeSemEsforco(modelo)) {
    return std::vector<std::string>{"low", "medium", "high", "xhigh", "max"};
  }
  return std::vector<std::string>{"auto"};
}

std::vector<std::string> niveisDoCodex(const ojson& lista) {
  std::vector<std::string> niveis;
  if (!lista.is_array()) return niveis;
  for (const auto& e : lista) {
    ojson valor = e;
    if (e.is_object()) {
      auto it = e.find("reasoningEffort");
      if (it == e.end() || it->is_null()) it = e.find("effort");
      valor = it == e.end() || it->is_null() ? ojson("") : *it;
    }
    std::string t = valor.is_string() ? valor.get<std::string>() : valor.is_null() ? std::string() : valor.dump();
    t = minusculas(base::aparar(t));
    if (!t.empty() && std::find(niveis.begin(), niveis.end(), t) == niveis.end()) niveis.push_back(std::move(t));
  }
  return niveis;
}

std::optional<std::string> esforcoClaudeCli(std::string_view nivel) {
  if (automatico(nivel)) return std::nullopt;
  if (nivel == "off" || nivel == "minimal" || nivel == "low") return "low";
  if (nivel == "medium" || nivel == "high" || nivel == "xhigh") return std::string(nivel);
  return "max";
}

std::optional<std::string> esforcoCodex(std::string_view nivel) {
  if (automatico(nivel)) return std::nullopt;
  if (nivel == "off" || nivel == "minimal") return "minimal";
  if (nivel == "low" || nivel == "medium" || nivel == "high" || nivel == "xhigh") return std::string(nivel);
  return "xhigh";
}

} // namespace zerezi::raciocinio_provedor
