#include "core/oficial/processo/app_server_codex.hpp"

#include <memory>

#include <nlohmann/json.hpp>

#include "core/oficial/processo/grupo_runtime_posix.hpp"

namespace zerezi::runtime_oficial {

namespace {

using nlohmann::json;

// The reply with this id, ignoring every other line; none when the output ends.
base::Tarefa<std::optional<json>> respostaDoAppServer(GrupoRuntimePosix& g, int id) {
  for (;;) {
    auto ler = g.proximaLinha();
    std::optional<std::string> linha = co_await std::move(ler);
    if (!linha) co_return std::nullopt;
    json j = json::parse(*linha, nullptr, false);
    if (!j.is_object()) continue;
    auto i = j.find("id");
    if (i != j.end() && i->is_number_integer() && i->get<int>() == id) co_return j;
  }
}

// The reply, or none once `limite` passed (then the group is ended, which
// ends the read as well).
base::Tarefa<std::optional<json>> respostaComPrazo(GrupoRuntimePosix& g, int id, std::chrono::milliseconds limite) {
  auto resposta = std::make_shared<std::optional<json>>();
  auto terminou = std::make_shared<bool>(false);
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](GrupoRuntimePosix* g, int id, std::shared_ptr<std::optional<json>> r,
         std::shared_ptr<bool> fim) -> base::Tarefa<void> {
        auto ler = respostaDoAppServer(*g, id);
        *r = co_await std::move(ler);
        *fim = true;
      }(&g, id, resposta, terminou),
      "resposta do app-server");
  const auto ate = std::chrono::steady_clock::now() + limite;
  while (!*terminou && std::chrono::steady_clock::now() < ate) co_await base::esperar(std::chrono::milliseconds(10));
  co_return *terminou ? *resposta : std::nullopt;
}

} // namespace

std::string linhaDoAppServerCodex(const std::string& metodo, std::optional<int> id, const json& params) {
  nlohmann::ordered_json m;
  m["method"] = metodo;
  if (id) m["id"] = *id;
  m["params"] = nlohmann::ordered_json::parse(params.dump());
  return m.dump() + "\n";
}

base::Tarefa<std::optional<json>> conversarComAppServerCodex(std::string executavel, std::string metodo, json params,
                                                             std::chrono::milliseconds limite) {
  std::unique_ptr<GrupoRuntimePosix> g;
  try {
    GrupoRuntimePosix::Inicio i;
    i.programa = executavel;
    i.argumentos = {"app-server"};
    i.entradaAberta = true;
    g = GrupoRuntimePosix::iniciar(i);
  } catch (...) {
    co_return std::nullopt;
  }
  std::optional<json> r;
  try {
    auto ola = g->escrever(linhaDoAppServerCodex(
        "initialize", 1, {{"clientInfo", {{"name", "zerezi"}, {"title", "Zerezi"}, {"version", "1"}}}}));
    co_await std::move(ola);
    auto inicio = respostaComPrazo(*g, 1, std::chrono::seconds(8));
    if (co_await std::move(inicio)) {
      auto pronto = g->escrever(linhaDoAppServerCodex("initialized", std::nullopt, json::object()));
      co_await std::move(pronto);
      auto pedido = g->escrever(linhaDoAppServerCodex(metodo, 2, params));
      co_await std::move(pedido);
      auto resposta = respostaComPrazo(*g, 2, limite);
      r = co_await std::move(resposta);
    }
  } catch (...) {
    r.reset();
  }
  auto fim = g->encerrarEConferir(std::chrono::milliseconds(500));
  co_await std::move(fim);
  co_return r;
}

} // namespace zerezi::runtime_oficial
