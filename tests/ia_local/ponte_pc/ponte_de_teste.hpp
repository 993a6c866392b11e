#pragma once
// A bridge in a folder of its own, an engine stand-in and a device that
// speaks the bridge's protocol from the test's side.
#include <glib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_cripto.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/llama_server_falso.hpp"

namespace teste_ponte_pc {

namespace fs = std::filesystem;
using zerezi::JsonDaPonte;

inline std::string lerArquivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline int portaLivre() {
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* a = g_inet_socket_address_new(lo, 0);
  g_socket_bind(s, a, TRUE, nullptr);
  GSocketAddress* l = g_socket_get_local_address(s, nullptr);
  const int p = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(l));
  g_object_unref(l);
  g_object_unref(a);
  g_object_unref(lo);
  g_socket_close(s, nullptr);
  g_object_unref(s);
  return p;
}

struct Pasta {
  fs::path caminho;
  Pasta() {
    GError* erro = nullptr;
    gchar* d = g_dir_make_tmp("ponte-pc-XXXXXX", &erro);
    // A full disk fails the test with its reason rather than a crash.
    if (!d) {
      const std::string motivo = erro->message;
      g_error_free(erro);
      throw std::runtime_error("no temporary folder: " + motivo);
    }
    caminho = d;
    g_free(d);
  }
  ~Pasta() {
    std::error_code ec;
    fs::remove_all(caminho, ec);
  }
};

// The engine stand-in on a port of its own.
struct Motor {
  Pasta pasta;
  GPid pid = 0;
  int porta = 0;
  std::string chave = "chave-do-motor";
  explicit Motor(const std::string& roteiro) {
    const std::string modelo = (pasta.caminho / "m.gguf").string();
    std::ofstream(modelo) << "gguf";
    fakes::escreverRoteiroDoLlama(modelo, roteiro);
    porta = portaLivre();
    const std::string p = std::to_string(porta);
    const std::string exe = fakes::caminhoDoLlamaServer();
    const char* argv[] = {exe.c_str(), "--model", modelo.c_str(), "--alias", "apelido", "--host", "127.0.0.1",
                          "--port", p.c_str(), nullptr};
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "LLAMA_API_KEY", chave.c_str(), TRUE);
    g_spawn_async(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_DEFAULT, nullptr, nullptr, &pid, nullptr);
    g_strfreev(env);
    const std::string saude = base() + "/../health";
    teste::esperarAte([&] {
      try {
        const auto r = base::rodar(zerezi::transporte::pedirTexto("GET", "http://127.0.0.1:" + p + "/health", {}));
        return r.status == 200;
      } catch (...) {
        teste::girar(std::chrono::milliseconds(50));
        return false;
      }
    });
  }
  ~Motor() {
    if (pid) {
      kill(pid, SIGKILL);
      g_spawn_close_pid(pid);
    }
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(porta) + "/v1"; }
};

// The engine the bridge sees; a test flips it.
struct MotorVisto {
  zerezi::MotorParaPonte m{"desligado", std::nullopt, "", ""};
  int ligacoes = 0;
  std::optional<bool> ultimaLigacao;
};

inline std::unique_ptr<zerezi::PonteDoPc> novaPonte(MotorVisto& mv, zerezi::OpcoesDaPonte o) {
  auto p = std::make_unique<zerezi::PonteDoPc>(
      [&mv](bool ligar) -> base::Tarefa<void> {
        ++mv.ligacoes;
        mv.ultimaLigacao = ligar;
        co_return;
      },
      []() -> base::Tarefa<JsonDaPonte> { co_return JsonDaPonte{{"ram", 16}, {"gpu", "nenhuma"}}; },
      [&mv] { return mv.m; });
  p->definirOpcoes(o);
  return p;
}

// The device's end of a bridge session.
struct Aparelho {
  std::string ap = "aparelho-1";
  zerezi::ParDaPonte par = zerezi::PonteCripto::novoPar();
  std::shared_ptr<zerezi::CanalDaPonte> canal;
  std::unique_ptr<zerezi::SessaoCifrada> cifra;

  void conectar(int porta) { canal = base::rodar(zerezi::CanalTcp::conectar("127.0.0.1", porta)); }
  void enviar(const JsonDaPonte& j) { canal->enviar(zerezi::PonteProtocolo::escreverLinha(j)); }
  // The next line as an object, or nothing once the channel has closed.
  std::optional<JsonDaPonte> linha() {
    auto l = base::rodar(canal->proximaLinha());
    if (!l) return std::nullopt;
    return zerezi::PonteProtocolo::lerLinha(*l);
  }
  JsonDaPonte aberta() {
    auto l = linha();
    if (!l || (*l)["t"] != "q") throw std::runtime_error("no sealed line: " + (l ? l->dump() : "closed"));
    return cifra->abrir((*l)["d"].get<std::string>());
  }
  void pedir(const JsonDaPonte& payload) {
    cifra->selarEEnviar(payload, [this](std::string d) { enviar(JsonDaPonte{{"t", "q"}, {"d", d}}); });
  }
  void pedirPareamento(const zerezi::ConviteDaPonte& c, const std::string& nome) {
    const auto k = zerezi::PonteCripto::chaveDoPareamento(ap, par.privada, c.pc, c.k, c.s);
    JsonDaPonte p{{"nome", nome}};
    const auto selo = zerezi::PonteCripto::selar(k, p, zerezi::PonteCripto::aadDoPareamento(c.pc, ap));
    enviar(JsonDaPonte{{"t", "parear"},
                       {"pc", c.pc},
                       {"ap", ap},
                       {"pub", zerezi::primitivas::b64(par.publica)},
                       {"selo", selo}});
  }
  // Asks to pair; the computer's clear answer, or empty once it closed.
  JsonDaPonte parear(const zerezi::ConviteDaPonte& c, const std::string& nome) {
    pedirPareamento(c, nome);
    auto r = linha();
    return r ? *r : JsonDaPonte();
  }
  // Says hello; the computer's clear answer.
  JsonDaPonte ola(const std::string& pc, const std::string& publicaDoPc) {
    const std::string nc = zerezi::PonteCripto::aleatorio(16);
    enviar(JsonDaPonte{{"t", "ola"}, {"pc", pc}, {"ap", ap}, {"nc", zerezi::primitivas::b64(nc)}});
    if (auto* nuvem = dynamic_cast<zerezi::CanalNuvemCelular*>(canal.get())) base::rodar(nuvem->primeiraEntrega());
    auto r = linha();
    if (!r) return JsonDaPonte();
    if ((*r)["t"] == "ola") {
      std::string ns;
      zerezi::primitivas::deB64((*r)["ns"].get<std::string>(), ns);
      const auto segredo = zerezi::PonteCripto::segredoDoAparelho(ap, par.privada, pc, publicaDoPc);
      cifra = std::make_unique<zerezi::SessaoCifrada>(nc, ns, segredo, false);
    }
    return *r;
  }
};

// A bridge up on the home network on ports of its own.
struct Cenario {
  Pasta pasta;
  MotorVisto mv;
  std::unique_ptr<zerezi::PonteDoPc> ponte;
  explicit Cenario(zerezi::OpcoesDaPonte o = {}) {
    o.portaTcp = portaLivre();
    o.portaDescoberta = portaLivre();
    ponte = novaPonte(mv, o);
    base::rodar(ponte->carregar(pasta.caminho.string()));
    base::rodar(ponte->definirUsarNoCelular(true, true));
  }
  ~Cenario() { base::rodar(ponte->encerrar()); }
  int porta() const { return *ponte->portaEmUso(); }
  // A device paired through a fresh invite, its session closed again.
  Aparelho parear(const std::string& ap = "aparelho-1", const std::string& nome = "Meu celular") {
    Aparelho a;
    a.ap = ap;
    const auto c = base::rodar(ponte->novoConvite());
    a.conectar(porta());
    const auto r = a.parear(c, nome);
    EXPECT_EQ(r.value("t", ""), "pareado") << r.dump();
    EXPECT_FALSE(a.linha()); // closed after the answer
    return a;
  }
  Aparelho conectado(const std::string& ap = "aparelho-1") {
    Aparelho a = parear(ap);
    a.conectar(porta());
    const auto r = a.ola(ponte->pc(), ponte->publica());
    EXPECT_EQ(r.value("t", ""), "ola") << r.dump();
    return a;
  }
};

} // namespace teste_ponte_pc
