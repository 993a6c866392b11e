#pragma once
// The one object that holds the main process's state. It notifies its
// listeners on every change; the screens rebuild from it. What it holds
// itself is in NucleoDoEstado; its operations are split by family into the
// base classes below. A caller that uses one family includes that family's
// header and reaches it through its accessor (motorDeTurnos(estado)).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/familias/abertura_de_sugestoes.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/aplicacao_remota.hpp"
#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/familias/canal_do_executor.hpp"
#include "app/estado/familias/contexto_da_conversa.hpp"
#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/duplicadas.hpp"
#include "app/estado/familias/espaco_da_conta.hpp"
#include "app/estado/familias/espelho_da_conta.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/ferramentas_do_turno.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/importacao.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/familias/midias_da_biblioteca.hpp"
#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "app/estado/familias/paralelas_no_app.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/rede_da_conta.hpp"
#include "app/estado/familias/rotas_do_motor.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

class Db;
class Store;

class AppState final : public NucleoDoEstado,
                       public ListaDeConversas,
                       public OperacoesDaBiblioteca,
                       public ImportacaoDaBiblioteca,
                       public MidiasDaBiblioteca,
                       public ProjetosRemotos,
                       public ProjetosDasConversas,
                       public ProvedoresEMotores,
                       public ModosDaConversa,
                       public ModelosDaConversa,
                       public SincronizacaoDaConta,
                       public SincroniaDeConversas,
                       public AplicacaoRemota,
                       public DuplicadasDaConta,
                       public RedeDaConta,
                       public EspacoDaConta,
                       public EspelhoDaConta,
                       public DadosDaConta,
                       public EventosDaConta,
                       public AparelhoDaConta,
                       public MotorDeTurnos,
                       public ContextoDaConversa,
                       public RotasDoMotor,
                       public UsoDoContexto,
                       public OperacoesDeMensagem,
                       public FerramentasDoTurno,
                       public ListaDeFerramentas,
                       public PlanoDaConversa,
                       public TrabalhoEmSegundoPlano,
                       public CanalDoExecutor,
                       public ParalelasNoApp,
                       public FilasDoEstado,
                       public BandejaDoEstado,
                       public AberturaDeSugestoes {
public:
  AppState();
  // Tests give their own store and database.
  AppState(Store& store, Db& db);
  ~AppState() override;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Local part awaited; the network part goes on in the background.
  base::Tarefa<void> boot();
  // Once; a second call returns at once.
  base::Tarefa<void> encerrar();

  bool _algoAndando() const;
  nlohmann::json retratoParaVigia() const;

  // How long shutdown waits for sessions to stop generating.
  std::chrono::milliseconds esperaDasSessoesNoEncerramento{10000};
  // Tests follow the boot's steps by name.
  std::function<void(const char*)> aoPassoDoBoot;

private:
  void passo(const char* nome);
  base::Tarefa<void> _capacidadesEParteDeRede();
  base::Tarefa<void> _parteDeRede();
  base::EscopoDeTarefas escopo_;
  bool encerrou_ = false;
};

template <typename F>
AppState& FamiliaDoEstado<F>::app() {
  return static_cast<AppState&>(static_cast<F&>(*this));
}

template <typename F>
const AppState& FamiliaDoEstado<F>::app() const {
  return static_cast<const AppState&>(static_cast<const F&>(*this));
}

} // namespace zerezi
