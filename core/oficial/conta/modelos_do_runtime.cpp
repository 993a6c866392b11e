#include "core/oficial/conta/modelos_do_runtime.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/nome_do_modelo_oficial.hpp"
#include "core/oficial/processo/app_server_codex.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/raciocinio_provedor.hpp"
#include "llm/transportes/transporte_runtime_oficial.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

namespace {

constexpr const char* kPadraoDaConta = "_padrao_da_conta";

std::string minusculaAparada(std::string_view t) { return base::minusculasAscii(base::aparar(t)); }

// Without bracketed parts and a trailing date, with "." as "-".
std::string normalDoModelo(std::string t) {
  static const base::Regex colchetes(R"(\[[^\]]*\])");
  static const base::Regex data(R"(-\d{8}$)");
  t = colchetes.substituir(t, "");
  t = data.substituir(t, "");
  std::replace(t.begin(), t.end(), '.', '-');
  return t;
}

nlohmann::ordered_json infoComoObjeto(const ProviderProfile& perfil) {
  const auto& j = perfil.modelInfo.json();
  return j.is_object() ? j : nlohmann::ordered_json::object();
}

} // namespace

const std::vector<std::string>& apelidosDoRuntime(std::string_view id) {
  static const std::vector<std::string> claude{"sonnet", "opus", "fable", "haiku"};
  static const std::vector<std::string> gemini{"auto",
                                               "zuv",
                                               "flash",
                                               "flash-lite",
                                               "gemini-3.1-zuv-preview",
                                               "gemini-3.1-zuv-preview-customtools",
                                               "gemini-3-zuv-preview",
                                               "gemini-3-flash-preview",
                                               "gemini-3.8-flash",
                                               "gemini-3.5-flash",
                                               "gemini-3-flash",
                                               "gemini-3.5-flash-lite",
                                               "gemini-3.1-flash-lite",
                                               "gemini-2.5-zuv"};
  static const std::vector<std::string> nenhum;
  if (id == "claude") return claude;
  if (id == "gemini") return gemini;
  return nenhum;
}

std::string rotuloDoApelido(std::string_view apelido) {
  if (apelido == "auto") return "Auto";
  if (apelido == "flash-lite") return "Flash Lite";
  std::string r(apelido);
  if (!r.empty() && r[0] >= 'a' && r[0] <= 'z') r[0] = static_cast<char>(r[0] - 'a' + 'A');
  return r;
}

std::vector<std::string> modelosDoHelpDoCopilot(std::string_view texto) {
  static const base::Regex marcador(R"(^\s*`model`\s*:)");
  static const base::Regex item(R"re(^\s*-\s*"([A-Za-z0-9._:-]+)"\s*$)re");
  static const base::Regex outroItem(R"(^\s*-\s)");
  std::vector<std::string> ids;
  bool achou = false;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string linha(texto.substr(inicio, fim - inicio));
    while (!linha.empty() && (linha.back() == ' ' || linha.back() == '\t' || linha.back() == '\r')) linha.pop_back();
    inicio = fim + 1;
    if (!achou) {
      achou = marcador.testar(linha);
      continue;
    }
    if (auto c = item.buscar(linha)) {
      const std::string id = c->grupo(1)->texto;
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      continue;
    }
    if (linha.find_first_not_of(" \t") == std::string::npos && ids.empty()) continue;
    if (outroItem.testar(linha)) continue;
    break;
  }
  return ids;
}

bool modeloRodouComoPedido(std::string_view pedidoCru, std::string_view rodouCru) {
  const std::string pedido = minusculaAparada(pedidoCru);
  const std::string rodou = minusculaAparada(rodouCru);
  if (pedido.empty() || pedido == "auto" || rodou.empty() || pedido == rodou || pedido.starts_with(rodou) ||
      rodou.starts_with(pedido))
    return true;
  for (const char* familia : {"haiku", "sonnet", "opus", "fable", "mythos"}) {
    if (pedido == familia || pedido == std::string("claude-") + familia)
      return rodou.find(familia) != std::string::npos;
  }
  return normalDoModelo(pedido) == normalDoModelo(rodou);
}

void adotarPadraoDaConta(ProviderProfile& perfil, const std::vector<std::string>& lista, const std::string& padrao) {
  if (lista.empty() || padrao.empty()) return;
  auto info = infoComoObjeto(perfil);
  std::string antigo;
  if (auto it = info.find(kPadraoDaConta); it != info.end() && it->is_string()) antigo = it->get<std::string>();
  const std::string atual = base::aparar(perfil.model);
  if (atual.empty() || std::find(lista.begin(), lista.end(), atual) == lista.end() || atual == antigo ||
      (atual == "gpt-5.6-terra" && antigo.empty()))
    perfil.model = padrao;
  info[kPadraoDaConta] = padrao;
  perfil.modelInfo = ValorJson(std::move(info));
}

bool registrarModeloQueRodou(ProviderProfile& perfil, std::string_view pedidoCru, std::string_view rodou) {
  const std::string pedido = base::aparar(pedidoCru);
  const auto& apelidos = apelidosDoRuntime(perfil.runtimeId);
  if (std::find(apelidos.begin(), apelidos.end(), pedido) == apelidos.end()) return false;
  if (!modeloRodouComoPedido(pedido, rodou)) return false;
  const std::string nome = nomeLegivelDeModeloOficial(rodou);
  if (nome.empty()) return false;
  auto info = infoComoObjeto(perfil);
  auto entrada = info.contains(pedido) && info[pedido].is_object() ? info[pedido] : nlohmann::ordered_json::object();
  if (entrada.contains("rotulo") && entrada["rotulo"] == nome) return false;
  entrada["rotulo"] = nome;
  info[pedido] = std::move(entrada);
  perfil.modelInfo = ValorJson(std::move(info));
  return true;
}

std::vector<std::string> lerModelosDoCodex(ProviderProfile& perfil, const nlohmann::json& dados) {
  std::vector<std::string> ids;
  if (!dados.is_array()) return ids;
  auto info = infoComoObjeto(perfil);
  std::string padrao;
  for (const auto& item : dados) {
    if (!item.is_object()) continue;
    auto campo = item.find("id");
    if (campo == item.end() || campo->is_null()) campo = item.find("model");
    if (campo == item.end() || campo->is_null()) continue;
    const std::string id = base::aparar(campo->is_string() ? campo->get<std::string>() : campo->dump());
    const auto verdadeiro = [&item](const char* chave) {
      auto it = item.find(chave);
      return it != item.end() && it->is_boolean() && it->get<bool>();
    };
    if (id.empty() || verdadeiro("hidden")) continue;
    ids.push_back(id);
    if (padrao.empty() && verdadeiro("isDefault")) padrao = id;
    nlohmann::ordered_json entrada =
        info.contains(id) && info[id].is_object() ? info[id] : nlohmann::ordered_json::object();
    const auto membro = [&item](const char* chave) {
      auto it = item.find(chave);
      return it == item.end() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(it->dump());
    };
    entrada["tools"] = true;
    const auto nome = membro("displayName");
    entrada["display_name"] = nome.is_null() ? nlohmann::ordered_json(id)
                              : nome.is_string() ? nome
                                                 : nlohmann::ordered_json(nome.dump());
    const auto esforcos = membro("supportedReasoningEfforts");
    entrada["reasoning_efforts"] = esforcos.is_null() ? nlohmann::ordered_json::array() : esforcos;
    const auto padraoDoEsforco = membro("defaultReasoningEffort");
    entrada["default_reasoning_effort"] = padraoDoEsforco;
    entrada["levels"] = raciocinio_provedor::niveisDoCodex(esforcos);
    if (!padraoDoEsforco.is_null()) {
      const std::string texto = padraoDoEsforco.is_string() ? padraoDoEsforco.get<std::string>() : padraoDoEsforco.dump();
      if (!texto.empty()) entrada["default"] = texto;
    }
    const auto modalidades = membro("inputModalities");
    bool visao = true;
    if (modalidades.is_array()) {
      visao = false;
      for (const auto& m : modalidades) visao = visao || (m.is_string() && m.get<std::string>() == "image");
    }
    entrada["vision"] = visao;
    info[id] = std::move(entrada);
  }
  if (ids.empty()) return ids;
  perfil.modelInfo = ValorJson(std::move(info));
  adotarPadraoDaConta(perfil, ids, padrao.empty() ? ids.front() : padrao);
  return ids;
}

base::Tarefa<std::vector<std::string>> modelosDoCodex(ProviderProfile& perfil) {
  const auto exe = runtime_oficial::executavel("codex");
  if (!exe) co_return std::vector<std::string>{};
  auto conversa = runtime_oficial::conversarComAppServerCodex(*exe, "model/list",
                                                               {{"limit", 100}, {"includeHidden", false}},
                                                               std::chrono::seconds(10));
  const std::optional<nlohmann::json> r = co_await std::move(conversa);
  if (!r) co_return std::vector<std::string>{};
  auto res = r->find("result");
  if (res == r->end() || !res->is_object()) co_return std::vector<std::string>{};
  auto dados = res->find("data");
  if (dados == res->end()) co_return std::vector<std::string>{};
  co_return lerModelosDoCodex(perfil, *dados);
}

base::Tarefa<std::vector<std::string>> modelosDoCopilot() {
  gchar* caminho = g_find_program_in_path(RuntimeOficial::executavel("copilot").c_str());
  if (!caminho) co_return std::vector<std::string>{};
  const std::string exe = caminho;
  g_free(caminho);
  try {
    base::Cancelamento c;
    auto* copia = new base::Cancelamento(c);
    const guint fonte = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 10000,
        +[](gpointer d) -> gboolean {
          static_cast<base::Cancelamento*>(d)->cancelar();
          return G_SOURCE_REMOVE;
        },
        copia, +[](gpointer d) { delete static_cast<base::Cancelamento*>(d); });
    std::vector<std::string> argumentos{exe, "help", "config"};
    auto processo = base::executarProcesso(std::move(argumentos), {}, c);
    const auto r = co_await std::move(processo);
    if (!c.cancelado()) g_source_remove(fonte);
    co_return modelosDoHelpDoCopilot(base::utf8Leniente(r.saida));
  } catch (const std::exception&) {
    co_return std::vector<std::string>{};
  }
}

base::Tarefa<std::vector<std::string>> modelosDoRuntime(ProviderProfile& perfil) {
  const std::string id = perfil.runtimeId;
  if (id == "codex") {
    auto leitura = modelosDoCodex(perfil);
    auto ids = co_await std::move(leitura);
    if (!ids.empty()) co_return ids;
  } else if (id == "copilot") {
    auto leitura = modelosDoCopilot();
    auto ids = co_await std::move(leitura);
    if (!ids.empty()) {
      ids.insert(ids.begin(), "auto");
      adotarPadraoDaConta(perfil, ids, "auto");
      co_return ids;
    }
  } else if (const auto& apelidos = apelidosDoRuntime(id); !apelidos.empty()) {
    adotarPadraoDaConta(perfil, apelidos, apelidos.front());
    auto info = infoComoObjeto(perfil);
    for (const auto& a : apelidos) {
      auto entrada = info.contains(a) && info[a].is_object() ? info[a] : nlohmann::ordered_json::object();
      if (!entrada.contains("rotulo") || entrada["rotulo"].is_null()) entrada["rotulo"] = rotuloDoApelido(a);
      info[a] = std::move(entrada);
    }
    perfil.modelInfo = ValorJson(std::move(info));
    co_return apelidos;
  }
  // The qwen ids, muse, and a list that failed: what was stored.
  if (!perfil.models.empty()) co_return perfil.models;
  co_return std::vector<std::string>{perfil.model};
}

base::Tarefa<std::vector<std::string>> modelosDoTransporteRuntime(ProviderProfile& perfil) {
  auto leitura = RuntimeOficial::estado(perfil.runtimeId);
  const EstadoRuntimeOficial e = co_await std::move(leitura);
  if (!e.podeExecutar()) throw LlmException(e.mensagem);
  auto lista = modelosDoRuntime(perfil);
  std::vector<std::string> todos = co_await std::move(lista);
  std::vector<std::string> r;
  for (auto& m : todos) {
    if (!m.empty()) r.push_back(std::move(m));
  }
  co_return r;
}

void instalarModelosDoRuntimeOficial() {
  instalarModelosNoTransporteRuntime([](ProviderProfile& perfil) { return modelosDoTransporteRuntime(perfil); });
}

std::function<void(const std::string&, const std::string&, const std::string&)>& aoRodarModeloDoRuntime() {
  static std::function<void(const std::string&, const std::string&, const std::string&)> f;
  return f;
}

} // namespace zerezi
