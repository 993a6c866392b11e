#include "tests/fakes/canal_mcp_de_processo.hpp"

#include <stdexcept>

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

namespace fakes {

using Json = nlohmann::ordered_json;

CanalMcpDeProcesso::CanalMcpDeProcesso(std::vector<std::string> argv) : argv_(std::move(argv)) {}

CanalMcpDeProcesso::~CanalMcpDeProcesso() {
  if (saida_) g_object_unref(saida_);
  if (processo_) {
    g_subprocess_force_exit(processo_);
    g_object_unref(processo_);
  }
}

base::Tarefa<void> CanalMcpDeProcesso::abrir() {
  std::vector<const char*> args;
  for (const auto& a : argv_) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* erro = nullptr;
  processo_ = g_subprocess_newv(args.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                                          G_SUBPROCESS_FLAGS_STDOUT_PIPE),
                                &erro);
  if (!processo_) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error(m);
  }
  saida_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(processo_));
  zerezi::ValorJson ola(Json{{"protocolVersion", "2025-06-18"}, {"capabilities", Json::object()}});
  const zerezi::ValorJson inicio = co_await chamar("initialize", std::move(ola));
  capabilities = inicio.json().value("capabilities", Json::object());
  versaoProtocolo = inicio.json().value("protocolVersion", "");
}

base::Tarefa<zerezi::ValorJson> CanalMcpDeProcesso::chamar(std::string metodo, zerezi::ValorJson params) {
  if (!processo_) throw std::runtime_error("canal fechado");
  const std::int64_t id = proximo_++;
  const std::string linha =
      Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", params.json()}}.dump() + "\n";
  GError* erro = nullptr;
  if (!g_output_stream_write_all(g_subprocess_get_stdin_pipe(processo_), linha.data(), linha.size(), nullptr,
                                 nullptr, &erro)) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error(m);
  }
  GDataInputStream* saida = saida_;
  // The stand-in answers at once; a worker waits for its line.
  auto ler = [saida, id] {
    for (;;) {
      gsize n = 0;
      char* l = g_data_input_stream_read_line_utf8(saida, &n, nullptr, nullptr);
      if (!l) throw std::runtime_error("o servidor MCP de teste terminou");
      std::string texto(l, n);
      g_free(l);
      const Json j = Json::parse(texto, nullptr, false);
      if (j.is_object() && j.value("id", std::int64_t{-1}) == id) return texto;
    }
  };
  auto trabalho = base::emTrabalhador(std::move(ler));
  const std::string resposta = co_await std::move(trabalho);
  const Json j = Json::parse(resposta);
  if (j.contains("error")) throw std::runtime_error(j["error"].value("message", "erro"));
  co_return zerezi::ValorJson(j.value("result", Json::object()));
}

base::Tarefa<void> CanalMcpDeProcesso::fechar() {
  if (processo_) g_output_stream_close(g_subprocess_get_stdin_pipe(processo_), nullptr, nullptr);
  co_return;
}

base::Tarefa<std::vector<zerezi::FerramentaMcp>> CanalMcpDeProcesso::listarFerramentas(std::string slug) {
  const zerezi::ValorJson r = co_await chamar("tools/list", Json::object());
  std::vector<zerezi::FerramentaMcp> lista;
  for (const auto& f : r.json().value("tools", Json::array())) {
    zerezi::FerramentaMcp ferramenta;
    ferramenta.servidor = slug;
    ferramenta.name = f.value("name", "");
    ferramenta.description = f.value("description", "");
    ferramenta.inputSchema = f.value("inputSchema", Json::object());
    lista.push_back(std::move(ferramenta));
  }
  co_return lista;
}

base::Tarefa<void> ligarCanalDeTeste(zerezi::Mcp& mcp, const zerezi::ServidorMcp& servidor,
                                     std::shared_ptr<CanalMcpDeProcesso> canal) {
  co_await canal->abrir();
  const std::string slug = servidor.slug();
  mcp.ferramentas[slug] = co_await canal->listarFerramentas(slug);
  mcp.canais[slug] = canal;
  mcp.estados[slug] = zerezi::EstadoMcp::pronto;
}

base::Tarefa<zerezi::ResultadoMcp> executarNoCanalDeTeste(zerezi::Mcp& mcp, std::string nome,
                                                          zerezi::ValorJson argumentos) {
  const auto fimDoSlug = nome.find("__", 5);
  if (!nome.starts_with("mcp__") || fimDoSlug == std::string::npos) throw std::runtime_error("nome MCP inválido");
  const std::string slug = nome.substr(5, fimDoSlug - 5);
  const auto canal = mcp.canais.at(slug);
  zerezi::ValorJson chamada(Json{{"name", nome.substr(fimDoSlug + 2)}, {"arguments", argumentos.json()}});
  const zerezi::ValorJson r = co_await canal->chamar("tools/call", std::move(chamada));
  std::string texto;
  for (const auto& item : r.json().value("content", Json::array()))
    if (item.value("type", "") == "text") texto += item.value("text", "");
  if (r.json().value("isError", false)) throw std::runtime_error(texto);
  co_return zerezi::ResultadoMcp{texto, {}};
}

} // namespace fakes
