#pragma once
// What the MCP channel tests share: a private folder, the stdio stand-in's
// command, the records it leaves, and running a channel's calls to the end.
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace teste_mcp {

using Json = nlohmann::ordered_json;

// A private folder that goes with the test.
class PastaMcp {
public:
  PastaMcp() {
    char* p = g_dir_make_tmp("mcp-canais-XXXXXX", nullptr);
    caminho = p;
    g_free(p);
  }
  ~PastaMcp() {
    std::error_code e;
    std::filesystem::remove_all(caminho, e);
  }
  PastaMcp(const PastaMcp&) = delete;
  PastaMcp& operator=(const PastaMcp&) = delete;
  std::string operator/(const std::string& nome) const { return caminho + "/" + nome; }
  std::string caminho;
};

inline std::string aspas(const std::string& s) {
  gchar* q = g_shell_quote(s.c_str());
  std::string r = q;
  g_free(q);
  return r;
}

// The stand-in under python3 with its flags; its shell writes its pid (the
// group's id) to `pidArquivo` first when given.
inline std::string comandoDoSubstituto(const std::string& flags, const std::string& pidArquivo = {}) {
  std::string c;
  if (!pidArquivo.empty()) c = "echo $$ >> " + aspas(pidArquivo) + "; ";
  return c + "python3 " + aspas(std::string(ZEREZI_FONTE_DOS_TESTES) + "/fakes/servidor_mcp_stdio.py") + " " + flags;
}

// A server record; a command makes it local, else `endereco` is its URL.
inline zerezi::ServidorMcp servidorDeTeste(const std::string& slug, const std::string& comando,
                                           const std::string& endereco = {}) {
  zerezi::ServidorMcp s;
  s.nome = slug;
  s.slugFixo = slug;
  s.comando = comando;
  s.url = endereco;
  return s;
}
inline zerezi::ServidorMcp servidorLocal(const std::string& slug, const std::string& comando) {
  return servidorDeTeste(slug, comando);
}
inline zerezi::ServidorMcp servidorHttp(const std::string& slug, const std::string& url) {
  return servidorDeTeste(slug, "", url);
}

// The JSON lines of a record file; none while it is absent.
inline std::vector<Json> linhasJson(const std::string& caminho) {
  std::vector<Json> r;
  std::ifstream f(caminho);
  for (std::string l; std::getline(f, l);)
    if (!l.empty()) r.push_back(Json::parse(l));
  return r;
}

inline std::vector<int> pidsEm(const std::string& caminho) {
  std::vector<int> r;
  std::ifstream f(caminho);
  for (int p; f >> p;) r.push_back(p);
  return r;
}

// A channel call run to its end; the failure's text when it raised.
struct Resultado {
  Json valor;
  std::string falha;
  bool expirou = false;
};

inline Resultado chamarAteOFim(zerezi::CanalMcp& canal, const std::string& metodo, Json params) {
  return base::rodar([](zerezi::CanalMcp& c, std::string m, Json p) -> base::Tarefa<Resultado> {
    Resultado r;
    try {
      auto pedido = c.chamar(m, zerezi::ValorJson(std::move(p)));
      zerezi::ValorJson v = co_await std::move(pedido);
      r.valor = v.json();
    } catch (const zerezi::TempoEsgotadoMcp& e) {
      r.falha = e.what();
      r.expirou = true;
    } catch (const std::exception& e) {
      r.falha = e.what();
    }
    co_return r;
  }(canal, metodo, std::move(params)));
}

// abrir run to its end; the failure's text, empty on success.
inline std::string abrirAteOFim(zerezi::CanalMcp& canal) {
  return base::rodar([](zerezi::CanalMcp& c) -> base::Tarefa<std::string> {
    try {
      auto a = c.abrir();
      co_await std::move(a);
    } catch (const std::exception& e) {
      co_return std::string(e.what());
    }
    co_return std::string();
  }(canal));
}

inline void fecharAteOFim(zerezi::CanalMcp& canal) { base::rodar(canal.fechar()); }

// A channel whose request limits count tenths of a second: a test sees one
// run out in moments, the rules that choose it unchanged.
inline constexpr zerezi::OpcoesDoCanalMcp kSegundosCurtos{.segundo = std::chrono::milliseconds(100)};

// How long `acao` takes, in the short seconds of kSegundosCurtos.
template <typename F> double segundosCurtosDe(F&& acao) {
  const auto antes = std::chrono::steady_clock::now();
  acao();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - antes) /
         std::chrono::duration<double>(kSegundosCurtos.segundo);
}

// A tool call on a kSegundosCurtos channel that runs into its time limit: a
// time-out after the 30-s floor, never before it, and counted in the
// channel's seconds (real ones would take 300 of these).
inline void esperarQueExpire(zerezi::CanalMcp& canal, const std::string& ferramenta) {
  Resultado r;
  const double segundos = segundosCurtosDe(
      [&] { r = chamarAteOFim(canal, "tools/call", {{"name", ferramenta}, {"arguments", Json::object()}}); });
  EXPECT_TRUE(r.expirou);
  EXPECT_EQ(r.falha, "A ferramenta MCP excedeu 30 segundos.");
  EXPECT_GE(segundos, 30);
  EXPECT_LT(segundos, 200);
}

inline Json chamadaDeFerramenta(const std::string& nome, Json argumentos = Json::object()) {
  return {{"name", nome}, {"arguments", std::move(argumentos)}};
}

} // namespace teste_mcp
