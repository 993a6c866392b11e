#pragma once
// A coding turn that reads one small project file: the 40-line project on
// disk with the file tools allowed, and a fresh code conversation whose
// session is mid-answer, ready for the listener or the turn's tool loop.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace bancada {

// The project "projeto" under the home, with src/modulo.txt of 40 lines; its folder.
inline std::string abrirProjetoDeLeitura(Ambiente& amb) {
  using namespace zerezi;
  const std::string pasta = amb.raiz + "/projeto";
  std::filesystem::create_directories(pasta + "/src");
  {
    std::ofstream f(pasta + "/src/modulo.txt");
    for (int i = 0; i < 40; ++i) f << "linha " << i << " do módulo, com algum texto de código\n";
  }
  Projetos::instance().usar(*amb.store);
  Projeto projeto;
  projeto.nome = "projeto";
  projeto.caminho = pasta;
  base::rodar(Projetos::instance().abrir(projeto));
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
  registrarFerramentasDeArquivo();
  ligarVizinhosDasFerramentasDeArquivo();
  return pasta;
}

// A new code conversation in the project, its session generating an empty
// streaming answer; the listener's entry asks to read the module.
struct TurnoDeLeitura {
  zerezi::SessaoDeConversa& sessao;
  zerezi::EntradaDaEscuta entrada;
};

inline TurnoDeLeitura novoTurnoDeLeitura(Ambiente& amb) {
  using namespace zerezi;
  Conversation c(NucleoDoEstado::newId(), "", "", "", "Bancada", NucleoDoEstado::nowMs(), NucleoDoEstado::nowMs());
  c.projeto = "projeto";
  c.codigo = true;
  base::rodar(amb.db->upsertConversation(c));
  auto& s = motorDeTurnos(*amb.estado)._sessaoDe(c.id());
  s.gerando = true;
  Message m(NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("")}, NucleoDoEstado::nowMs(),
            NucleoDoEstado::nowMs());
  m.status = "streaming";
  m.model = "m1";
  base::rodar(amb.db->upsertMessage(m));
  s.mensagemId = m.id();
  s.viva = std::make_unique<Message>(std::move(m));
  EntradaDaEscuta e{c, "", "", amb.estado->providers.front(), {}, "m1", "k-p1", {}, false, ""};
  e.contexto.emplace_back("user", "leia o módulo");
  return {s, std::move(e)};
}

// Runs the turn through the real listener with ler_arquivo offered; its time in ms.
inline double escutarTurnoDeLeitura(Ambiente& amb, TurnoDeLeitura turno) {
  using namespace zerezi;
  const auto* ler = ferramentaPor("ler_arquivo");
  turno.entrada.ferramentas.push_back(FerramentaSpec{ler->nome, ler->descricao, ler->esquema});
  const auto inicio = std::chrono::steady_clock::now();
  base::rodar(motorDeTurnos(*amb.estado)._escutar(turno.sessao, std::move(turno.entrada)));
  const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
  turno.sessao.gerando = false;
  return t;
}

} // namespace bancada
