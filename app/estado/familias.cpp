// The narrow accessors of the state's families, in one place: each is the
// derived-to-base step that only a unit seeing the whole AppState can take.
#include "app/estado/app_state.hpp"

namespace zerezi {

NucleoDoEstado& nucleo(AppState& estado) { return estado; }
const NucleoDoEstado& nucleo(const AppState& estado) { return estado; }

AberturaDeSugestoes& aberturaDeSugestoes(AppState& estado) { return estado; }
const AberturaDeSugestoes& aberturaDeSugestoes(const AppState& estado) { return estado; }

AparelhoDaConta& aparelhoDaConta(AppState& estado) { return estado; }
const AparelhoDaConta& aparelhoDaConta(const AppState& estado) { return estado; }

AplicacaoRemota& aplicacaoRemota(AppState& estado) { return estado; }
const AplicacaoRemota& aplicacaoRemota(const AppState& estado) { return estado; }

BandejaDoEstado& bandejaDoEstado(AppState& estado) { return estado; }
const BandejaDoEstado& bandejaDoEstado(const AppState& estado) { return estado; }

ContextoDaConversa& contextoDaConversa(AppState& estado) { return estado; }
const ContextoDaConversa& contextoDaConversa(const AppState& estado) { return estado; }

DadosDaConta& dadosDaConta(AppState& estado) { return estado; }
const DadosDaConta& dadosDaConta(const AppState& estado) { return estado; }

DuplicadasDaConta& duplicadasDaConta(AppState& estado) { return estado; }
const DuplicadasDaConta& duplicadasDaConta(const AppState& estado) { return estado; }

EspacoDaConta& espacoDaConta(AppState& estado) { return estado; }
const EspacoDaConta& espacoDaConta(const AppState& estado) { return estado; }

EspelhoDaConta& espelhoDaConta(AppState& estado) { return estado; }
const EspelhoDaConta& espelhoDaConta(const AppState& estado) { return estado; }

EventosDaConta& eventosDaConta(AppState& estado) { return estado; }
const EventosDaConta& eventosDaConta(const AppState& estado) { return estado; }

FerramentasDoTurno& ferramentasDoTurno(AppState& estado) { return estado; }
const FerramentasDoTurno& ferramentasDoTurno(const AppState& estado) { return estado; }

FilasDoEstado& filasDoEstado(AppState& estado) { return estado; }
const FilasDoEstado& filasDoEstado(const AppState& estado) { return estado; }

ImportacaoDaBiblioteca& importacaoDaBiblioteca(AppState& estado) { return estado; }
const ImportacaoDaBiblioteca& importacaoDaBiblioteca(const AppState& estado) { return estado; }

ListaDeConversas& listaDeConversas(AppState& estado) { return estado; }
const ListaDeConversas& listaDeConversas(const AppState& estado) { return estado; }

ListaDeFerramentas& listaDeFerramentas(AppState& estado) { return estado; }
const ListaDeFerramentas& listaDeFerramentas(const AppState& estado) { return estado; }

MidiasDaBiblioteca& midiasDaBiblioteca(AppState& estado) { return estado; }
const MidiasDaBiblioteca& midiasDaBiblioteca(const AppState& estado) { return estado; }

ModelosDaConversa& modelosDaConversa(AppState& estado) { return estado; }
const ModelosDaConversa& modelosDaConversa(const AppState& estado) { return estado; }

ModosDaConversa& modosDaConversa(AppState& estado) { return estado; }
const ModosDaConversa& modosDaConversa(const AppState& estado) { return estado; }

MotorDeTurnos& motorDeTurnos(AppState& estado) { return estado; }
const MotorDeTurnos& motorDeTurnos(const AppState& estado) { return estado; }

OperacoesDaBiblioteca& operacoesDaBiblioteca(AppState& estado) { return estado; }
const OperacoesDaBiblioteca& operacoesDaBiblioteca(const AppState& estado) { return estado; }

OperacoesDeMensagem& operacoesDeMensagem(AppState& estado) { return estado; }
const OperacoesDeMensagem& operacoesDeMensagem(const AppState& estado) { return estado; }

PlanoDaConversa& planoDaConversa(AppState& estado) { return estado; }
const PlanoDaConversa& planoDaConversa(const AppState& estado) { return estado; }

ProjetosDasConversas& projetosDasConversas(AppState& estado) { return estado; }
const ProjetosDasConversas& projetosDasConversas(const AppState& estado) { return estado; }

ProjetosRemotos& projetosRemotos(AppState& estado) { return estado; }
const ProjetosRemotos& projetosRemotos(const AppState& estado) { return estado; }

ProvedoresEMotores& provedoresEMotores(AppState& estado) { return estado; }
const ProvedoresEMotores& provedoresEMotores(const AppState& estado) { return estado; }

RedeDaConta& redeDaConta(AppState& estado) { return estado; }
const RedeDaConta& redeDaConta(const AppState& estado) { return estado; }

RotasDoMotor& rotasDoMotor(AppState& estado) { return estado; }
const RotasDoMotor& rotasDoMotor(const AppState& estado) { return estado; }

SincroniaDeConversas& sincroniaDeConversas(AppState& estado) { return estado; }
const SincroniaDeConversas& sincroniaDeConversas(const AppState& estado) { return estado; }

SincronizacaoDaConta& sincronizacaoDaConta(AppState& estado) { return estado; }
const SincronizacaoDaConta& sincronizacaoDaConta(const AppState& estado) { return estado; }

TrabalhoEmSegundoPlano& trabalhoEmSegundoPlano(AppState& estado) { return estado; }
const TrabalhoEmSegundoPlano& trabalhoEmSegundoPlano(const AppState& estado) { return estado; }

CanalDoExecutor& canalDoExecutor(AppState& estado) { return estado; }
const CanalDoExecutor& canalDoExecutor(const AppState& estado) { return estado; }

ParalelasNoApp& paralelasNoApp(AppState& estado) { return estado; }
const ParalelasNoApp& paralelasNoApp(const AppState& estado) { return estado; }

UsoDoContexto& usoDoContexto(AppState& estado) { return estado; }
const UsoDoContexto& usoDoContexto(const AppState& estado) { return estado; }

// A family's own code reaches the rest of the state through app(); units
// that do not see the whole AppState link to these.
template class FamiliaDoEstado<AberturaDeSugestoes>;
template class FamiliaDoEstado<AparelhoDaConta>;
template class FamiliaDoEstado<AplicacaoRemota>;
template class FamiliaDoEstado<BandejaDoEstado>;
template class FamiliaDoEstado<CanalDoExecutor>;
template class FamiliaDoEstado<ContextoDaConversa>;
template class FamiliaDoEstado<DadosDaConta>;
template class FamiliaDoEstado<DuplicadasDaConta>;
template class FamiliaDoEstado<EspacoDaConta>;
template class FamiliaDoEstado<EspelhoDaConta>;
template class FamiliaDoEstado<EventosDaConta>;
template class FamiliaDoEstado<FerramentasDoTurno>;
template class FamiliaDoEstado<FilasDoEstado>;
template class FamiliaDoEstado<ImportacaoDaBiblioteca>;
template class FamiliaDoEstado<ListaDeConversas>;
template class FamiliaDoEstado<ListaDeFerramentas>;
template class FamiliaDoEstado<MidiasDaBiblioteca>;
template class FamiliaDoEstado<ModelosDaConversa>;
template class FamiliaDoEstado<ModosDaConversa>;
template class FamiliaDoEstado<MotorDeTurnos>;
template class FamiliaDoEstado<OperacoesDaBiblioteca>;
template class FamiliaDoEstado<OperacoesDeMensagem>;
template class FamiliaDoEstado<ParalelasNoApp>;
template class FamiliaDoEstado<PlanoDaConversa>;
template class FamiliaDoEstado<ProjetosDasConversas>;
template class FamiliaDoEstado<ProjetosRemotos>;
template class FamiliaDoEstado<ProvedoresEMotores>;
template class FamiliaDoEstado<RedeDaConta>;
template class FamiliaDoEstado<RotasDoMotor>;
template class FamiliaDoEstado<SincroniaDeConversas>;
template class FamiliaDoEstado<SincronizacaoDaConta>;
template class FamiliaDoEstado<TrabalhoEmSegundoPlano>;
template class FamiliaDoEstado<UsoDoContexto>;

} // namespace zerezi
