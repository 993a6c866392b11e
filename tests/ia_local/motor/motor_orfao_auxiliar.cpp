// Starts an engine in the work folder given and then waits to be killed,
// printing "pronto <engine pid>" once the engine answers.
#include <cstdio>

#include <glib.h>

#include "base/tarefa.hpp"
#include "ia_local/motor_local.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <llama-server> <work folder> <model>\n", argv[0]);
    return 2;
  }
  zerezi::MotorLocal::Opcoes opcoes;
  opcoes.executavelForcado = argv[1];
  opcoes.pastaDeTrabalho = argv[2];
  opcoes.portaPreferida = 0;
  zerezi::MotorLocal motor(std::move(opcoes));
  zerezi::PedidoDoMotor pedido;
  pedido.caminhoDoModelo = argv[3];
  pedido.apelido = "orfao";
  try {
    base::rodar(motor.ligar(pedido));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "falhou: %s\n", e.what());
    return 1;
  }
  std::printf("pronto\n");
  std::fflush(stdout);
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(laco);
  return 0;
}
