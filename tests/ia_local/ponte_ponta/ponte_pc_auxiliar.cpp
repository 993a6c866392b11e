// The computer's side of the bridge as a process of its own, for the tests
// that pair and chat from another process (often from another network
// namespace): it serves the stand-in engine, prints its invite and obeys a
// few commands on its standard input.
//
//   ponte_pc_auxiliar --pasta D --modelo M [--ia] [--controle]
//                     [--conta-url U]   (the account key in ZEREZI_TESTE_CHAVE_DA_CONTA)
// prints "CONVITE <text>" and "PORTA <n|->", then "PAREADO <name>" per
// device; reads "revogar" (every device) and "sair".
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "tests/fakes/llama_server_falso.hpp"

using namespace zerezi;

namespace {

struct Opcoes {
  std::string pasta, modelo, contaUrl, contaChave;
  bool ia = false, controle = false;
};

void dizer(const std::string& linha) {
  std::cout << linha << std::endl;
}

struct Auxiliar {
  Opcoes o;
  std::unique_ptr<MotorLocal> motor;
  std::unique_ptr<PonteDoPc> ponte;
  PedidoDoMotor pedido;
  bool ia = false;
  GMainLoop* laco = nullptr;

  base::Tarefa<void> ligarIa(bool ligar) {
    if (ligar) {
      co_await motor->ligar(pedido);
      ia = motor->estado() == EstadoDoMotor::ligado;
    } else {
      co_await motor->desligar();
      ia = false;
    }
    ponte->sincronizar(ia);
  }

  base::Tarefa<void> iniciar() {
    MotorLocal::Opcoes mo;
    mo.executavelForcado = fakes::caminhoDoLlamaServer();
    mo.pastaDeTrabalho = o.pasta + "/motor";
    mo.portaPreferida = 0;
    motor = std::make_unique<MotorLocal>(mo);
    pedido.caminhoDoModelo = o.modelo;
    pedido.apelido = "local-teste";
    pedido.contexto = 4096;
    ponte = std::make_unique<PonteDoPc>(
        [this](bool ligar) { return ligarIa(ligar); },
        [this]() -> base::Tarefa<JsonDaPonte> {
          JsonDaPonte r;
          r["ativo"] = ia;
          r["motor"] = nomeDoEstado(motor->estado());
          r["modelo"] = ia ? "local-teste" : "";
          r["modelos"] = JsonDaPonte::array();
          co_return r;
        },
        [this] {
          MotorParaPonte m;
          m.motor = nomeDoEstado(motor->estado());
          if (motor->estado() == EstadoDoMotor::ligado) m.base = motor->baseUrl();
          m.chave = motor->chave();
          if (motor->pedido()) m.apelido = motor->pedido()->apelido;
          return m;
        });
    if (!o.contaUrl.empty()) {
      CredencialDaConta c{o.contaUrl, o.contaChave};
      definirFonteDaCredencial([c]() -> base::Tarefa<std::optional<CredencialDaConta>> { co_return c; });
    }
    ponte->ouvirNovosAparelhos([](const std::string& nome) { dizer("PAREADO " + nome); });
    co_await ponte->carregar(o.pasta);
    if (o.ia) {
      co_await motor->ligar(pedido);
      ia = motor->estado() == EstadoDoMotor::ligado;
    }
    co_await ponte->definirUsarNoCelular(true, ia);
    if (o.controle) co_await ponte->definirControleRemoto(true, ia);
    co_await ponte->aplicado();
    const ConviteDaPonte convite = co_await ponte->novoConvite();
    dizer("CONVITE " + convite.paraQr());
    const auto porta = ponte->portaEmUso();
    dizer("PORTA " + (porta ? std::to_string(*porta) : std::string("-")));
  }

  base::Tarefa<void> comando(std::string c) {
    if (c == "revogar") {
      const auto aparelhos = ponte->aparelhos();
      for (const auto& a : aparelhos) co_await ponte->revogar(a.id);
      dizer("REVOGADO");
    } else if (c == "sair") {
      co_await ponte->encerrar();
      co_await motor->desligar();
      g_main_loop_quit(laco);
    }
  }
};

gboolean aoLer(GIOChannel* canal, GIOCondition cond, gpointer dados) {
  auto* a = static_cast<Auxiliar*>(dados);
  gchar* linha = nullptr;
  gsize n = 0;
  if ((cond & G_IO_IN) && g_io_channel_read_line(canal, &linha, &n, nullptr, nullptr) == G_IO_STATUS_NORMAL) {
    std::string c(linha, n);
    g_free(linha);
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
    base::disparar(a->comando(c), "comando do auxiliar");
    return TRUE;
  }
  // Standard input closed: the test is gone.
  base::disparar(a->comando("sair"), "fim do auxiliar");
  return FALSE;
}

} // namespace

int main(int argc, char** argv) {
  Auxiliar a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto proximo = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--pasta") a.o.pasta = proximo();
    else if (arg == "--modelo") a.o.modelo = proximo();
    else if (arg == "--conta-url") a.o.contaUrl = proximo();
    else if (arg == "--ia") a.o.ia = true;
    else if (arg == "--controle") a.o.controle = true;
  }
  if (const char* k = std::getenv("ZEREZI_TESTE_CHAVE_DA_CONTA")) a.o.contaChave = k;
  a.laco = g_main_loop_new(nullptr, FALSE);
  base::disparar(a.iniciar(), "auxiliar da ponte");
  GIOChannel* entrada = g_io_channel_unix_new(0);
  g_io_add_watch(entrada, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), aoLer, &a);
  g_main_loop_run(a.laco);
  g_io_channel_unref(entrada);
  g_main_loop_unref(a.laco);
  return 0;
}
