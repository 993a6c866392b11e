#include "app/lateral/estado_da_lateral.hpp"

#include <algorithm>
#include <cstring>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/vigia_de_travamento.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "textos/idioma.hpp"

namespace zerezi::lateral {

std::uint64_t impressaoDaLista(const std::vector<LinhaDaLista>& grupos) {
  // Over what a row shows, eight bytes at a time: a list edited in place is
  // a new list too, and a long list is read on every notification.
  std::uint64_t h = 1469598103934665603ULL;
  auto misturar = [&h](std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDULL;
  };
  auto juntar = [&](std::string_view s) {
    std::size_t k = 0;
    for (; k + 8 <= s.size(); k += 8) {
      std::uint64_t v;
      std::memcpy(&v, s.data() + k, 8);
      misturar(v);
    }
    std::uint64_t resto = 0;
    std::memcpy(&resto, s.data() + k, s.size() - k);
    // The length closes each text, so "ab"+"c" differs from "a"+"bc".
    misturar(resto ^ (static_cast<std::uint64_t>(s.size()) << 56));
  };
  auto numero = [&](std::int64_t n) { misturar(static_cast<std::uint64_t>(n)); };
  for (const auto& item : grupos) {
    if (const auto* g = std::get_if<CabecalhoDeGrupo>(&item)) {
      juntar(g->chave);
      numero(g->quantidade * 2 + (g->recolhido ? 1 : 0));
    } else {
      const Conversation& c = std::get<LinhaDeConversa>(item).conversa;
      juntar(c.id());
      juntar(c.title);
      juntar(c.projeto);
      juntar(c.origem);
      numero(c.updatedAt);
      numero((c.pinned ? 1 : 0) | (c.zu ? 2 : 0) | (c.codigo ? 4 : 0) | (c.remoteId ? 8 : 0));
    }
  }
  return h;
}

// The sidebar's rows of a long list, worked out on the worker that groups it
// from what they read taken beforehand: over thousands of rows they would
// hold a frame of the main loop.
class EstadoDaLateral::ObraDasLinhas : public ObraAoAgrupar {
public:
  explicit ObraDasLinhas(EstadoDaLateral& dono) : dono_(dono) {}

  Trabalho preparar(const std::map<std::string, std::int64_t>& contagem) override {
    auto& d = dono_;
    const auto& lista = listaDeConversas(d.estado_);
    auto r = std::make_shared<Retrato>();
    const bool abas = d.temAbas();
    r->tipo = abas ? d.tipoDaAbaAtual() : -1;
    r->chave = d.chaveDasLinhas(0, 0, r->tipo, contagem);
    r->recentes = Projetos::instance().recentes;
    const auto semPasta = contagem.find("");
    r->remotos = calcularAbas(nucleo(d.estado_).store.pastas(), r->recentes, contagem,
                              semPasta == contagem.end() ? 0 : semPasta->second)
                     .remotos;
    // Every folder the grouping can show: those counted and those listed.
    std::set<std::string> pastas;
    for (const auto& [nome, _] : contagem)
      if (!nome.empty()) pastas.insert(nome);
    for (auto& nome : lista._pastasDaLista()) pastas.insert(std::move(nome));
    for (const auto& nome : pastas) r->guardadas.emplace(nome, d.guardada(nome));
    r->recolhidos = lista.gruposRecolhidos;
    r->entradas = d.entradasDasLinhas(r->tipo, abas, contagem);
    std::weak_ptr<ObraDasLinhas> eu = std::static_pointer_cast<ObraDasLinhas>(d.obra_);
    return [r, eu](const std::vector<Conversation>& conversas, const std::vector<LinhaDaLista>& grupos) -> Entrega {
      EntradasDasLinhas e = r->entradas;
      e.fixadasNaAba = quantidadeDeFixadasNaAba(conversas, r->tipo, r->remotos);
      e.tipoDaConversa = [&r](const Conversation& c) { return tipoDaConversaNaLista(c.projeto, r->remotos); };
      e.tipoDoGrupo = [&r](const std::string& k) { return lateral::tipoDoGrupo(k, r->recentes); };
      // A folder not known beforehand (made meanwhile): the main loop works the rows out.
      bool faltou = false;
      e.guardada = [&r, &faltou](const std::string& nome) {
        auto it = r->guardadas.find(nome);
        if (it == r->guardadas.end()) faltou = true;
        return it != r->guardadas.end() && it->second;
      };
      e.recolhido = [&r](const std::string& k) { return r->recolhidos.count(k) > 0; };
      auto pronta = std::make_shared<LinhasProntas>(LinhasProntas{r->chave, calcularLinhasParaMostrar(grupos, e)});
      if (faltou) return {};
      std::get<0>(pronta->chave) = impressaoDaLista(grupos);
      std::get<1>(pronta->chave) = grupos.size();
      return [eu, pronta] {
        if (auto obra = eu.lock()) obra->dono_.prontas_ = std::move(*pronta);
      };
    };
  }

private:
  struct Retrato {
    ChaveDasLinhas chave;
    int tipo = -1;
    EntradasDasLinhas entradas; // without the functions
    std::vector<Projeto> recentes;
    std::set<std::string> remotos, recolhidos;
    std::map<std::string, bool> guardadas;
  };
  EstadoDaLateral& dono_;
};

EstadoDaLateral::EstadoDaLateral(AppState& estado) : estado_(estado), obra_(std::make_shared<ObraDasLinhas>(*this)) {
  listaDeConversas(estado_).aoAgrupar(obra_);
}

EstadoDaLateral::~EstadoDaLateral() = default;

const AbasCalculadas& EstadoDaLateral::calculadas() {
  ChaveDasAbas chave{listaDeConversas(estado_).contagemPorProjeto, nucleo(estado_).store.pastas(),
                     listaDeConversas(estado_).soltasNaLista, Idioma::atual(), versaoDosProjetos_};
  return abas_.obter(chave, [&] {
    auto r = calcularAbas(nucleo(estado_).store.pastas(), Projetos::instance().recentes,
                          listaDeConversas(estado_).contagemPorProjeto, listaDeConversas(estado_).soltasNaLista);
    for (auto& a : r.abas) a.rotulo = t(a.rotulo);
    return r;
  });
}

const std::vector<Aba>& EstadoDaLateral::abasDaLista() { return calculadas().abas; }
const std::set<std::string>& EstadoDaLateral::remotos() { return calculadas().remotos; }
const std::vector<std::string>& EstadoDaLateral::locais() { return calculadas().locais; }

bool EstadoDaLateral::temAbas() const {
  return nucleo(estado_).store.estiloLista() == "abas" && listaDeConversas(estado_).agrupamento != Agrupamento::nenhum;
}

int EstadoDaLateral::indiceDaAba() {
  const auto& abas = abasDaLista();
  for (std::size_t i = 0; i < abas.size(); ++i)
    if (abas[i].tipo == tipoDaAba_) return static_cast<int>(i);
  return 0;
}

int EstadoDaLateral::tipoDaAbaAtual() {
  const auto& abas = abasDaLista();
  return abas.empty() ? 0 : abas[static_cast<std::size_t>(indiceDaAba())].tipo;
}

std::optional<FiltroDaLista> EstadoDaLateral::filtroDaAba() {
  if (!temAbas()) return std::nullopt;
  FiltroDaLista f;
  switch (tipoDaAbaAtual()) {
  case kAbaChats: f.incluirChatSolto = true; break;
  case kAbaLocal: f.projetos = std::set<std::string>(locais().begin(), locais().end()); break;
  default: f.projetos = remotos(); break;
  }
  return f;
}

base::Tarefa<void> EstadoDaLateral::irParaAba(int indice) {
  const auto& abas = abasDaLista();
  if (indice < 0 || indice >= static_cast<int>(abas.size())) co_return;
  tipoDaAba_ = abas[static_cast<std::size_t>(indice)].tipo;
  co_await listaDeConversas(estado_).filtrarLista(filtroDaAba());
}

int EstadoDaLateral::tipoDaConversa(const Conversation& c) { return tipoDaConversaNaLista(c.projeto, remotos()); }

std::optional<FiltroDaLista> EstadoDaLateral::seguirConversa() {
  const std::string id = nucleo(estado_).current ? nucleo(estado_).current->id() : std::string();
  const std::string estilo = nucleo(estado_).store.estiloLista();
  const bool mudou = id != ultimaConversa_ || estilo != ultimoEstilo_;
  ultimaConversa_ = id;
  ultimoEstilo_ = estilo;
  if (temAbas()) {
    std::vector<int> tipos;
    for (const auto& a : abasDaLista()) tipos.push_back(a.tipo);
    std::optional<int> daConversa;
    if (nucleo(estado_).current) daConversa = tipoDaConversa(*nucleo(estado_).current);
    tipoDaAba_ = tipoDeAbaParaContexto(mudou, daConversa, tipos, tipoDaAba_);
  }
  return filtroDaAba();
}

std::int64_t EstadoDaLateral::quantosArquivados() { return quantosArquivados(listaDeConversas(estado_).contagemPorProjeto); }

std::int64_t EstadoDaLateral::quantosArquivados(const std::map<std::string, std::int64_t>& contagem) {
  return contarArquivados(
      Projetos::instance().recentes, contagem,
      [&](const Projeto& p) { return projetosDasConversas(estado_).projetoEstaArquivado(p); },
      [&](const std::string& n) { return projetosDasConversas(estado_).projetoRemovidoDaLista(n); });
}

EntradasDasLinhas EstadoDaLateral::entradasDasLinhas(int tipo, bool abas,
                                                     const std::map<std::string, std::int64_t>& contagem) {
  EntradasDasLinhas e;
  e.tipo = tipo;
  e.comAbas = abas;
  e.limites = limites_;
  e.mostrarArquivados = mostrarArquivados;
  e.arquivadosRecolhidos = arquivadosRecolhidos;
  e.quantosArquivados = quantosArquivados(contagem);
  return e;
}

bool EstadoDaLateral::guardada(const std::string& nome) const {
  if (projetosDasConversas(estado_).projetoRemovidoDaLista(nome)) return true;
  auto p = Projetos::instance().porNome(nome);
  return p && projetosDasConversas(estado_).projetoEstaArquivado(*p);
}

EstadoDaLateral::ChaveDasLinhas EstadoDaLateral::chaveDasLinhas(std::uint64_t impressao, std::size_t linhas, int tipo,
                                                                const std::map<std::string, std::int64_t>& contagem) const {
  return {impressao,
          linhas,
          tipo,
          geracao_,
          mostrarArquivados,
          arquivadosRecolhidos,
          busca,
          nucleo(estado_).store.estiloLista(),
          nucleo(estado_).store.retratoDoCatalogoDeProjetos(),
          contagem,
          Idioma::atual(),
          versaoDosProjetos_};
}

const std::vector<ItemDaLateral>& EstadoDaLateral::linhasParaMostrar() {
  const bool abas = temAbas();
  const int tipo = abas ? tipoDaAbaAtual() : -1;
  const auto& grupos = listaDeConversas(estado_).linhasDaLista;
  const ChaveDasLinhas chave =
      chaveDasLinhas(impressaoDaLista(grupos), grupos.size(), tipo, listaDeConversas(estado_).contagemPorProjeto);
  if (prontas_ && prontas_->chave == chave) linhas_.adotar(chave, std::move(prontas_->linhas));
  prontas_.reset();
  const auto& base = linhas_.obter(chave, [&] {
    VigiaDeTravamento::instance().marcar("lateral:agrupar");
    const auto& recentes = Projetos::instance().recentes;
    EntradasDasLinhas e = entradasDasLinhas(tipo, abas, listaDeConversas(estado_).contagemPorProjeto);
    e.fixadasNaAba = quantidadeDeFixadasNaAba(listaDeConversas(estado_).conversations, tipo, remotos());
    const auto& rem = remotos();
    e.tipoDaConversa = [&rem](const Conversation& c) { return tipoDaConversaNaLista(c.projeto, rem); };
    e.tipoDoGrupo = [&recentes](const std::string& k) { return lateral::tipoDoGrupo(k, recentes); };
    e.guardada = [this](const std::string& nome) { return guardada(nome); };
    e.recolhido = [this](const std::string& k) { return listaDeConversas(estado_).grupoRecolhido(k); };
    return calcularLinhasParaMostrar(grupos, e);
  });
  // Shared rooms stand among the chats: on the chats tab, or when there are no tabs.
  std::vector<ConversaDaCaixa> salas;
  // Asked on every notice, while answers stream too: the local ids are
  // gathered only when the inbox holds an AI room at all.
  const auto& naCaixa = CaixaDaEquipe::instance().conversas();
  const bool algumaIa = std::any_of(naCaixa.begin(), naCaixa.end(),
                                    [](const ConversaDaCaixa& c) { return !c.arquivada() && c.tipo() == "ia"; });
  if (algumaIa && (!abas || tipo == kAbaChats) && !mostrarArquivados) {
    std::vector<std::string> ids;
    ids.reserve(listaDeConversas(estado_).conversations.size());
    for (const auto& c : listaDeConversas(estado_).conversations) ids.push_back(c.id());
    salas = salasDaBusca(CaixaDaEquipe::instance().compartilhadasParaChats(ids), busca);
  }
  std::string impressao;
  for (const auto& s : salas)
    impressao += s.id() + '\x1f' + s.nome() + '\x1f' + std::to_string(s.atividade()) + '\x1e';
  std::tuple<std::uint64_t, std::string> chaveDaMescla{linhas_.versao(), std::move(impressao)};
  if (chaveDaMescla != chaveDaMescla_) {
    chaveDaMescla_ = chaveDaMescla;
    ++versaoDaMescla_;
  }
  // Without a room the list keeps its own order, by update time, and is
  // handed on as it is: a list of thousands is neither sorted nor copied again.
  if (salas.empty()) return base;
  return mescladas_.obter(chaveDaMescla, [&] {
    return mesclarSalasNaLateral(base, salas, [this](const Conversation& c) { return atividadeDe(c); });
  });
}

bool EstadoDaLateral::temCarregarMais() {
  if (!listaDeConversas(estado_).temMais) return false;
  const bool abas = temAbas();
  const int tipo = abas ? tipoDaAbaAtual() : -1;
  const auto& rem = remotos();
  const auto carregadas =
      contarConversasDoTipo(listaDeConversas(estado_).linhasDaLista, tipo,
                            [&rem](const Conversation& c) { return tipoDaConversaNaLista(c.projeto, rem); });
  std::int64_t total = 0;
  if (abas) {
    total = abasDaLista()[static_cast<std::size_t>(indiceDaAba())].total;
  } else {
    for (const auto& [_, n] : listaDeConversas(estado_).contagemPorProjeto) total += n;
  }
  return carregadas < total;
}

base::Tarefa<void> EstadoDaLateral::maisDaPasta(std::string chave) {
  const int limite = limites_.count(chave) ? limites_[chave] : kLimiteDoGrupo;
  std::int64_t naPagina = 0;
  if (chave == "fixadas") {
    naPagina =
        quantidadeDeFixadasNaAba(listaDeConversas(estado_).conversations, temAbas() ? tipoDaAbaAtual() : -1, remotos());
  } else if (grupoEhPasta(chave)) {
    const std::string nome = chave.substr(2);
    naPagina =
        std::count_if(listaDeConversas(estado_).conversations.begin(), listaDeConversas(estado_).conversations.end(),
                      [&](const Conversation& c) { return c.projeto == nome; });
  } else {
    co_return;
  }
  if (naPagina > limite || chave == "fixadas") {
    limites_[chave] = limite + kLimiteDoGrupo;
    ++geracao_;
    co_return;
  }
  FiltroDaLista f;
  f.projetos = {chave.substr(2)};
  co_await listaDeConversas(estado_).filtrarLista(f);
}

base::Tarefa<void> EstadoDaLateral::reordenarPastas(std::string arrastada, std::string alvo) {
  auto ordem = ordemAposArrastar(listaDeConversas(estado_).linhasDaLista, arrastada, alvo);
  if (!ordem) co_return;
  co_await listaDeConversas(estado_).reordenarPastas(std::move(*ordem));
}

base::Tarefa<void> EstadoDaLateral::escolherOrganizacao(std::string valor) {
  if (valor == "mostrar-arquivados") {
    mostrarArquivados = !mostrarArquivados;
    arquivadosRecolhidos = false;
    co_return;
  }
  if (valor != "abas" && valor != "direta") co_return;
  const bool emAbas = nucleo(estado_).store.estiloLista() == "abas";
  if ((valor == "abas") == emAbas) co_return;
  co_await listaDeConversas(estado_).definirAgrupamento();
  co_await listaDeConversas(estado_).definirEstiloLista(valor == "abas" ? "abas" : "nativo");
}

std::int64_t EstadoDaLateral::atividadeDe(const Conversation& c) const {
  std::int64_t t = c.updatedAt;
  if (auto sala = CaixaDaEquipe::instance().compartilhadaDe(c.id())) t = std::max(t, sala->atividade() * 1000);
  if (motorDeTurnos(estado_).conversaGerando(c.id())) t = std::max(t, zerezi::NucleoDoEstado::nowMs());
  return t;
}

bool EstadoDaLateral::desteAparelho(const Projeto& p) const {
  if (p.hospedadoNaNuvem()) return false;
  if (p.dono.empty()) return true;
  return p.dono == Projetos::esteAparelho();
}

void EstadoDaLateral::lerStatus() {
  VigiaDeTravamento::instance().marcar("lateral:montar");
  status_.clear();
  resumos_.clear();
  const auto& status = StatusDasConversas::instance();
  status_ = status.estados;
  auto pastaDe = [this](const std::string& id) { return listaDeConversas(estado_).pastaDaConversaNaLista(id); };
  resumos_ = resumoPorPasta(status_, status.trabalho, pastaDe);
}

StatusNaLista EstadoDaLateral::statusDe(const std::string& conversaId) const {
  auto it = status_.find(conversaId);
  return it == status_.end() ? StatusNaLista::nenhum : it->second;
}

ResumoDaPasta EstadoDaLateral::resumoDe(const std::string& pasta) const {
  auto it = resumos_.find(pasta);
  return it == resumos_.end() ? ResumoDaPasta{} : it->second;
}

std::string EstadoDaLateral::contextoDoDesenho() const {
  std::string r = nucleo(estado_).current ? nucleo(estado_).current->id() : std::string();
  r += '\n' + std::to_string(zerezi::NucleoDoEstado::nowMs() / 60'000) + '\n' +
       std::to_string(listaDeConversas(estado_).soltasNaLista) + (sincronizacaoDaConta(estado_).conta ? "c" : "-");
  for (const auto& [id, st] : status_) r += '\n' + id + ':' + std::to_string(static_cast<int>(st));
  for (const auto& [h, v] : sessoesDaNuvem) r += "\nn" + h + (v ? "1" : "0");
  for (const auto& n : reconectando) r += "\nr" + n;
  return r;
}

void EstadoDaLateral::projetosMudaram() {
  ++versaoDosProjetos_;
  abas_.invalidar();
  linhas_.invalidar();
}

} // namespace zerezi::lateral
