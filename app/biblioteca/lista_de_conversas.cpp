#include "app/estado/familias/lista_de_conversas.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

// What the grouping of the list depends on besides the conversations.
struct EntradasDoAgrupamento {
  Agrupamento agrupamento = Agrupamento::nenhum;
  std::vector<std::string> ordem, pastas;
  std::set<std::string> recolhidos;
  bool operator==(const EntradasDoAgrupamento&) const = default;
};

namespace {

std::vector<std::string> comoLista(const std::set<std::string>& s) { return {s.begin(), s.end()}; }

template <typename T>
base::Tarefa<void> liberarNoTrabalhador(std::shared_ptr<std::vector<T>> velhos) {
  co_await base::emTrabalhador([velhos] { std::vector<T>().swap(*velhos); });
}

// A long list's old records are freed off the main loop.
template <typename T>
void liberarForaDoLaco(std::vector<T>& v) {
  if (v.size() < 1000) return;
  base::disparar(liberarNoTrabalhador(std::make_shared<std::vector<T>>(std::move(v))), "liberar a lista de antes");
  v.clear();
}

void ordenarPorAtualizacao(std::vector<Conversation>& lista) {
  std::stable_sort(lista.begin(), lista.end(),
                   [](const Conversation& a, const Conversation& b) { return a.updatedAt > b.updatedAt; });
}

} // namespace

bool filtrosDeConversasIguais(const std::optional<FiltroDaLista>& a, const std::optional<FiltroDaLista>& b) {
  if (!a || !b) return !a && !b;
  return a->incluirChatSolto == b->incluirChatSolto && a->projetos == b->projetos;
}

base::Tarefa<void> ListaDeConversas::refreshConversations() {
  auto& s = app();
  const std::int64_t bilhete = ++geracaoDaLista;
  const std::string consulta = busca;
  const int n = tamanhoDaPagina;
  const std::string conta = s.contaDasConversas();
  const std::int64_t geracaoDaConta = s.store.geracaoDaConta();
  const std::optional<FiltroDaLista> filtro = filtroPedido;
  const std::set<std::string> arquivadas = s.store.conversasArquivadas();
  const bool soAsPalavras = std::exchange(soAsPalavras_, false);

  FiltroDeConversas f;
  f.conta = conta;
  f.query = consulta;
  // A long page is read in parts: the first is shown at once, the rest after.
  const int primeira = std::min(n, kPrimeiraParte);
  f.limit = primeira + 1;
  f.excluirIds = arquivadas;
  if (filtro) {
    f.projetos = comoLista(filtro->projetos);
    f.incluirChatSolto = filtro->incluirChatSolto;
  }
  const bool mesmaLista =
      contaDaLista == conta && buscaPublicada_ == consulta && filtrosDeConversasIguais(filtroPublicado, filtro);
  std::vector<Conversation> lista;
  std::optional<std::map<std::string, std::int64_t>> contada;
  if (mesmaLista) {
    auto pedidoDaLista = s.db.listConversations(f);
    lista = co_await std::move(pedidoDaLista);
  } else {
    // Another list (a search typed) needs its counts anyway: read with it.
    auto pedido = s.db.listarEContar(f);
    auto lidas = co_await std::move(pedido);
    lista = std::move(lidas.conversas);
    contada = std::move(lidas.contagem);
  }
  const bool emPartes = n > primeira && static_cast<int>(lista.size()) > primeira;
  // The same list read again in parts keeps its counts until the whole is read.
  std::map<std::string, std::int64_t> contagem = contagemPorProjeto;
  std::set<std::string> projetos = projetosComConversas;
  if (!emPartes || !mesmaLista) {
    if (contada) {
      contagem = std::move(*contada);
    } else {
      auto pedidoDaContagem = s.db.contarPorProjeto(conta, arquivadas, consulta);
      contagem = co_await std::move(pedidoDaContagem);
    }
    // The folders that hold conversations do not depend on the words: a
    // search typed over the account's list keeps those last read.
    if (!soAsPalavras || projetosDaConta_ != conta || projetos.empty()) {
      auto pedidoDosProjetos = s.db.projetosComConversas(conta);
      projetos = co_await std::move(pedidoDosProjetos);
    }
  }

  // Overtaken by a later refresh or by a change of account: drop it.
  if (bilhete != geracaoDaLista || conta != s.contaDasConversas() || geracaoDaConta != s.store.geracaoDaConta())
    co_return;
  if (!emPartes) {
    temMais = static_cast<int>(lista.size()) > n;
    if (temMais) lista.erase(lista.begin() + n, lista.end());
    _publicar(std::move(lista), std::move(contagem), std::move(projetos), consulta, filtro);
    co_return;
  }
  lista.erase(lista.begin() + primeira, lista.end());
  // Meanwhile the rows already shown for the same list stay below the first
  // part, so a long list neither shrinks nor jumps while it is read again.
  std::vector<Conversation> mostrada = lista;
  if (mesmaLista && contaDaLista == conta && buscaPublicada_ == consulta &&
      filtrosDeConversasIguais(filtroPublicado, filtro)) {
    const Conversation& ultima = lista.back();
    std::set<std::string> ids;
    for (const auto& c : lista) ids.insert(c.id());
    for (const auto& c : conversations) {
      if (static_cast<int>(mostrada.size()) >= n) break;
      const bool depois = c.pinned != ultima.pinned ? !c.pinned : c.updatedAt <= ultima.updatedAt;
      if (depois && !ids.count(c.id())) mostrada.push_back(c);
    }
  }
  temMais = true;
  _publicar(std::move(mostrada), contagem, projetos, consulta, filtro, Completar::nao);
  escopoDaLista_.disparar(_lerORestante(bilhete, std::move(f), n, std::move(lista)), "ler o resto da lista");
}

base::Tarefa<void> ListaDeConversas::_lerORestante(std::int64_t bilhete, FiltroDeConversas f, int n,
                                                   std::vector<Conversation> lista) {
  auto& s = app();
  const std::string conta = f.conta;
  const std::int64_t geracaoDaConta = s.store.geracaoDaConta();
  const std::optional<FiltroDaLista> filtro = filtroPublicado;
  std::set<std::string> ids;
  for (const auto& c : lista) ids.insert(c.id());
  bool fim = false;
  while (!fim && static_cast<int>(lista.size()) <= n) {
    // Parts, so that other reads of the database are not held behind the whole list.
    f.offset = static_cast<int>(lista.size());
    f.limit = std::min(kParteDoResto, n + 1 - f.offset);
    auto pedido = s.db.listConversations(f);
    auto parte = co_await std::move(pedido);
    if (bilhete != geracaoDaLista) co_return;
    fim = static_cast<int>(parte.size()) < f.limit;
    for (auto& c : parte)
      if (ids.insert(c.id()).second) lista.push_back(std::move(c));
    if (parte.empty()) break;
  }
  auto pedidoDaContagem = s.db.contarPorProjeto(conta, f.excluirIds, f.query);
  auto contagem = co_await std::move(pedidoDaContagem);
  auto pedidoDosProjetos = s.db.projetosComConversas(conta);
  auto projetos = co_await std::move(pedidoDosProjetos);
  if (bilhete != geracaoDaLista || conta != s.contaDasConversas() || geracaoDaConta != s.store.geracaoDaConta())
    co_return;
  const bool mais = static_cast<int>(lista.size()) > n;
  if (mais) lista.erase(lista.begin() + n, lista.end());
  // A long list is grouped on a worker: on the main loop it would hold a
  // frame. So is what the sidebar shows of it.
  auto entradas = _entradasDoAgrupamento();
  std::vector<ObraAoAgrupar::Trabalho> obras;
  std::erase_if(obrasAoAgrupar_, [](const auto& o) { return o.expired(); });
  for (const auto& fraca : obrasAoAgrupar_)
    if (auto obra = fraca.lock())
      if (auto trabalho = obra->preparar(contagem)) obras.push_back(std::move(trabalho));
  auto daLista = std::make_shared<std::vector<Conversation>>(std::move(lista));
  auto agrupar = base::emTrabalhador([daLista, entradas, obras = std::move(obras)] {
    auto grupos =
        agruparConversas(*daLista, entradas.agrupamento, entradas.ordem, entradas.pastas, entradas.recolhidos);
    std::vector<ObraAoAgrupar::Entrega> entregas;
    for (const auto& trabalho : obras)
      if (auto entrega = trabalho(*daLista, grupos)) entregas.push_back(std::move(entrega));
    return std::make_pair(std::move(grupos), std::move(entregas));
  });
  auto [agrupadas, entregas] = co_await std::move(agrupar);
  if (bilhete != geracaoDaLista || conta != s.contaDasConversas() || geracaoDaConta != s.store.geracaoDaConta())
    co_return;
  temMais = mais;
  std::optional<std::vector<LinhaDaLista>> prontas;
  if (entradas == _entradasDoAgrupamento()) {
    prontas = std::move(agrupadas);
    for (const auto& entrega : entregas) entrega();
  }
  _publicar(std::move(*daLista), std::move(contagem), std::move(projetos), f.query, filtro, Completar::sim,
            std::move(prontas));
}

void ListaDeConversas::_publicar(std::vector<Conversation> lista, std::map<std::string, std::int64_t> contagem,
                                 std::set<std::string> projetos, const std::string& consulta,
                                 const std::optional<FiltroDaLista>& filtro, Completar completar,
                                 std::optional<std::vector<LinhaDaLista>> agrupadas) {
  auto& s = app();
  // The loose chats are the count of the empty folder: no second pass over
  // the history when searching.
  const auto semPasta = contagem.find("");
  soltasNaLista = semPasta == contagem.end() ? 0 : semPasta->second;
  liberarForaDoLaco(conversations);
  conversations = std::move(lista);
  contagemPorProjeto = std::move(contagem);
  projetosComConversas = std::move(projetos);
  contaDaLista = s.contaDasConversas();
  projetosDaConta_ = contaDaLista;
  buscaPublicada_ = consulta;
  filtroPublicado = filtro;
  pastasCompletadas.clear();
  if (agrupadas) {
    s._esquecerPaginaDosProjetosNaLista();
    liberarForaDoLaco(linhasDaLista);
    linhasDaLista = std::move(*agrupadas);
  } else {
    _recalcularLista();
  }
  if (completar == Completar::sim) escopoDaLista_.disparar(_completarPastasAbertas(), "completar pastas abertas");
  s.notifyListeners();
}

base::Tarefa<void> ListaDeConversas::search(std::string texto) {
  busca = base::aparar(texto);
  tamanhoDaPagina = 50;
  soAsPalavras_ = true;
  co_await refreshConversations();
}

base::Tarefa<void> ListaDeConversas::carregarMais() {
  tamanhoDaPagina += 50;
  co_await refreshConversations();
}

base::Tarefa<void> ListaDeConversas::filtrarLista(std::optional<FiltroDaLista> filtro) {
  if (filtrosDeConversasIguais(filtro, filtroPedido) && filtrosDeConversasIguais(filtro, filtroPublicado)) co_return;
  if (!filtrosDeConversasIguais(filtro, filtroPedido)) {
    filtroPedido = filtro;
    tamanhoDaPagina = 50;
  }
  // Also when only the published filter differs: an overtaken refresh is made good.
  co_await refreshConversations();
}

bool ListaDeConversas::listaPublicadaCorresponde(const std::optional<FiltroDaLista>& filtro) const {
  return filtrosDeConversasIguais(filtro, filtroPublicado);
}

void ListaDeConversas::aoAgrupar(std::weak_ptr<ObraAoAgrupar> obra) { obrasAoAgrupar_.push_back(std::move(obra)); }

std::vector<std::string> ListaDeConversas::_pastasDaLista() const {
  auto pastas = app().store.pastas();
  for (const auto& p : Projetos::instance().recentes) pastas.push_back(p.nome);
  return pastas;
}

EntradasDoAgrupamento ListaDeConversas::_entradasDoAgrupamento() const {
  EntradasDoAgrupamento e{agrupamento, app().store.ordemPastas(), _pastasDaLista(), gruposRecolhidos};
  e.recolhidos.erase("p:"); // the loose chats are never collapsed
  return e;
}

void ListaDeConversas::_recalcularLista() {
  auto& s = app();
  s._esquecerPaginaDosProjetosNaLista();
  const auto e = _entradasDoAgrupamento();
  liberarForaDoLaco(linhasDaLista);
  linhasDaLista = agruparConversas(conversations, e.agrupamento, e.ordem, e.pastas, e.recolhidos);
}

base::Tarefa<void> ListaDeConversas::completarPasta(std::string chave) {
  if (!chave.starts_with("p:") || chave.size() <= 2) co_return;
  if (!pastasCompletadas.insert(chave).second) co_return;
  const std::string nome = chave.substr(2);
  auto it = contagemPorProjeto.find(nome);
  const std::int64_t total = it == contagemPorProjeto.end() ? 0 : it->second;
  auto carregadas = std::count_if(conversations.begin(), conversations.end(),
                                  [&](const Conversation& c) { return c.projeto == nome; });
  if (carregadas >= total) co_return;
  auto& s = app();
  FiltroDeConversas f;
  f.conta = s.contaDasConversas();
  f.query = busca;
  f.excluirIds = s.store.conversasArquivadas();
  f.projetos = std::vector<std::string>{nome};
  const std::int64_t geracao = geracaoDaLista;
  auto pedido = s.db.listConversations(f);
  auto daPasta = co_await std::move(pedido);
  if (geracao != geracaoDaLista) co_return; // a newer page replaced the one this was for
  std::set<std::string> ids;
  for (const auto& c : conversations) ids.insert(c.id());
  for (auto& c : daPasta) {
    if (ids.insert(c.id()).second) conversations.push_back(std::move(c));
  }
  ordenarPorAtualizacao(conversations);
}

base::Tarefa<void> ListaDeConversas::_completarPastasAbertas() {
  constexpr int kMaximoDePastas = 6;
  const std::int64_t geracao = geracaoDaLista;
  co_await base::esperar(kEsperaParaCompletar);
  if (geracao != geracaoDaLista) co_return; // a newer page was published meanwhile
  int ganharam = 0;
  const auto contagem = contagemPorProjeto;
  // One pass over the page: a long list has hundreds of folders. Completing
  // a folder adds only its own conversations, so the others' counts hold.
  std::map<std::string, std::int64_t> carregadasPorPasta;
  for (const auto& c : conversations) ++carregadasPorPasta[c.projeto];
  for (const auto& [nome, total] : contagem) {
    if (ganharam >= kMaximoDePastas) break;
    if (geracao != geracaoDaLista) co_return; // a newer page was published meanwhile
    if (nome.empty() || total <= 0 || gruposRecolhidos.count("p:" + nome)) continue;
    if (carregadasPorPasta[nome] >= total) continue;
    const auto antes = conversations.size();
    auto completar = completarPasta("p:" + nome);
    co_await std::move(completar);
    if (geracao != geracaoDaLista) co_return;
    if (conversations.size() > antes) ++ganharam;
  }
  if (ganharam > 0) {
    _recalcularLista();
    app().notifyListeners();
  }
}

base::Tarefa<void> ListaDeConversas::alternarGrupo(std::string chave) {
  auto& s = app();
  const bool abriu = gruposRecolhidos.erase(chave) > 0;
  if (!abriu) gruposRecolhidos.insert(chave);
  auto gravar = s.store.setGruposRecolhidos(comoLista(gruposRecolhidos));
  co_await std::move(gravar);
  if (abriu) {
    auto completar = completarPasta(chave);
    co_await std::move(completar);
  }
  _recalcularLista();
  s.notifyListeners();
}

bool ListaDeConversas::grupoRecolhido(const std::string& chave) const { return gruposRecolhidos.count(chave) > 0; }

base::Tarefa<void> ListaDeConversas::definirAgrupamento() {
  if (agrupamento == Agrupamento::projeto) co_return;
  agrupamento = Agrupamento::projeto;
  auto gravar = app().store.setAgrupamento("projeto");
  co_await std::move(gravar);
  _recalcularLista();
  app().notifyListeners();
}

std::string ListaDeConversas::estiloLista() const { return app().store.estiloLista(); }

base::Tarefa<void> ListaDeConversas::definirEstiloLista(std::string estilo) {
  auto& s = app();
  if (s.store.estiloLista() == estilo) co_return;
  auto gravar = s.store.setEstiloLista(estilo);
  co_await std::move(gravar);
  s.notifyListeners();
}

std::int64_t ListaDeConversas::_tempoDaPasta(const std::string& nome, const std::map<std::string, std::int64_t>& oposto) {
  const std::int64_t agora = AppState::_agoraSeg();
  auto it = oposto.find(nome);
  if (it != oposto.end() && it->second >= agora) return it->second + 1;
  return agora;
}

base::Tarefa<void> ListaDeConversas::criarPasta(std::string nome) {
  auto& s = app();
  nome = base::aparar(nome);
  auto pastas = s.store.pastas();
  if (nome.empty() || std::find(pastas.begin(), pastas.end(), nome) != pastas.end()) co_return;
  pastas.push_back(nome);
  auto gravarPastas = s.store.setPastas(pastas);
  co_await std::move(gravarPastas);
  auto em = s.store.pastasEm();
  em[nome] = _tempoDaPasta(nome, s.store.pastasApagadas());
  auto gravarEm = s.store.setPastasEm(em);
  co_await std::move(gravarEm);
  if (agrupamento == Agrupamento::projeto) {
    _recalcularLista();
    s.notifyListeners();
  } else {
    auto agrupar = definirAgrupamento();
    co_await std::move(agrupar);
  }
  escopoDaLista_.disparar(s.sincronizarEspaco(), "sincronizar espaço");
}

base::Tarefa<std::vector<Conversation>> ListaDeConversas::_conversasDaPastaNoBanco(std::string nome) {
  auto& s = app();
  const std::string conta = s.contaDasConversas();
  auto daConta = s.db.listConversationsDaConta(conta);
  auto todas = co_await std::move(daConta);
  if (!conta.empty()) {
    // Conversations without an owner are listed for every account.
    auto semDono = s.db.listConversationsDaConta("");
    auto soltas = co_await std::move(semDono);
    todas.insert(todas.end(), std::make_move_iterator(soltas.begin()), std::make_move_iterator(soltas.end()));
  }
  std::erase_if(todas, [&](const Conversation& c) { return c.projeto != nome; });
  co_return todas;
}

base::Tarefa<void> ListaDeConversas::renomearPasta(std::string antigo, std::string novo) {
  auto& s = app();
  antigo = base::aparar(antigo);
  novo = base::aparar(novo);
  if (antigo.empty() || novo.empty() || antigo == novo) co_return;
  // The whole folder moves, not only the conversations of the loaded page.
  auto busca = _conversasDaPastaNoBanco(antigo);
  auto daPasta = co_await std::move(busca);
  for (auto& c : daPasta) {
    c.projeto = novo;
    c.updatedAt = AppState::nowMs();
    if (s.current && s.current->id() == c.id()) {
      s.current->projeto = novo;
      s.current->updatedAt = c.updatedAt;
    }
    auto salvar = s.db.upsertConversation(c);
    co_await std::move(salvar);
  }
  auto pastas = s.store.pastas();
  std::erase(pastas, antigo);
  if (std::find(pastas.begin(), pastas.end(), novo) == pastas.end()) pastas.push_back(novo);
  std::sort(pastas.begin(), pastas.end());
  auto gravar = s.store.setPastas(pastas);
  co_await std::move(gravar);
  auto& projetos = Projetos::instance();
  if (projetos.porNome(antigo)) {
    auto recentes = projetos.recentes;
    for (auto& p : recentes) {
      if (p.nome == antigo) p.nome = novo;
    }
    auto substituir = projetos.substituirRecentes(std::move(recentes));
    co_await std::move(substituir);
  }
  auto atualizar = refreshConversations();
  co_await std::move(atualizar);
  escopoDaLista_.disparar(s.sincronizarEspaco(), "sincronizar espaço");
  s.notifyListeners();
}

std::optional<std::string> ListaDeConversas::porQueNaoExcluir(const std::string& nomeBruto) const {
  auto nome = base::aparar(nomeBruto);
  if (nome.empty()) return std::nullopt;
  auto projeto = Projetos::instance().porNome(nome);
  if (projeto && projeto->onde == OndeMora::ssh)
    return t("Esta pasta é uma conexão. Para tirá-la daqui, exclua a conexão em Conexões remotas.");
  if (conversasNaPasta(nome) > 0)
    return t("Esta pasta tem conversas dentro. Mova ou exclua as conversas antes de excluir a pasta.");
  return std::nullopt;
}

base::Tarefa<std::optional<std::string>> ListaDeConversas::excluirPasta(std::string nome, bool levandoAsConversas) {
  auto& s = app();
  nome = base::aparar(nome);
  if (nome.empty()) co_return std::nullopt;
  if (levandoAsConversas) {
    auto busca = _conversasDaPastaNoBanco(nome);
    auto daPasta = co_await std::move(busca);
    for (const auto& c : daPasta) {
      auto apagar = s.deleteConversation(c.id());
      co_await std::move(apagar);
    }
    auto atualizar = refreshConversations();
    co_await std::move(atualizar);
  }
  if (auto motivo = porQueNaoExcluir(nome)) co_return motivo;
  // The page may hold only part of the folder: ask the database too.
  {
    auto busca = _conversasDaPastaNoBanco(nome);
    auto restantes = co_await std::move(busca);
    if (!restantes.empty())
      co_return t("Esta pasta tem conversas dentro. Mova ou exclua as conversas antes de excluir a pasta.");
  }
  auto pastas = s.store.pastas();
  std::erase(pastas, nome);
  auto gravarPastas = s.store.setPastas(pastas);
  co_await std::move(gravarPastas);
  auto ordem = s.store.ordemPastas();
  std::erase(ordem, nome);
  auto gravarOrdem = s.store.setOrdemPastas(ordem);
  co_await std::move(gravarOrdem);
  auto apagadas = s.store.pastasApagadas();
  apagadas[nome] = _tempoDaPasta(nome, s.store.pastasEm());
  auto gravarApagadas = s.store.setPastasApagadas(apagadas);
  co_await std::move(gravarApagadas);

  auto& projetos = Projetos::instance();
  if (auto projeto = projetos.porNome(nome); projeto && projeto->onde != OndeMora::ssh) {
    auto projetosApagados = s.store.projetosApagados();
    projetosApagados[nome] = _tempoDaPasta(nome, s.store.projetosEm());
    auto gravar = s.store.setProjetosApagados(projetosApagados);
    co_await std::move(gravar);
    auto esquecer = projetos.esquecer(*projeto);
    co_await std::move(esquecer);
  }
  if (projetos.atual && projetos.atual->nome == nome) {
    auto sair = projetos.irPara("");
    co_await std::move(sair);
  }
  auto atualizar = refreshConversations();
  co_await std::move(atualizar);
  s.notifyListeners();
  escopoDaLista_.disparar(s.sincronizarEspaco(), "sincronizar espaço");
  co_return std::nullopt;
}

base::Tarefa<void> ListaDeConversas::reordenarPastas(std::vector<std::string> lista) {
  auto& s = app();
  auto gravarOrdem = s.store.setOrdemPastas(lista);
  co_await std::move(gravarOrdem);
  auto gravarQuando = s.store.setOrdemPastasEm(AppState::_agoraSeg());
  co_await std::move(gravarQuando);
  _recalcularLista();
  s.notifyListeners();
  escopoDaLista_.disparar(s.sincronizarEspaco(), "sincronizar espaço");
}

base::Tarefa<void> ListaDeConversas::tirarConversasDaPasta(std::string nome) {
  auto& s = app();
  nome = base::aparar(nome);
  if (nome.empty()) co_return;
  std::vector<Conversation> daPasta;
  for (const auto& c : conversations) {
    if (c.projeto == nome) daPasta.push_back(c);
  }
  for (auto& c : daPasta) {
    c.projeto.clear();
    c.updatedAt = AppState::nowMs();
    auto salvar = s.db.upsertConversation(c);
    co_await std::move(salvar);
  }
  auto atualizar = refreshConversations();
  co_await std::move(atualizar);
  s.notifyListeners();
}

int ListaDeConversas::conversasNaPasta(const std::string& nomeBruto) const {
  auto nome = base::aparar(nomeBruto);
  if (nome.empty()) return 0;
  return static_cast<int>(std::count_if(conversations.begin(), conversations.end(),
                                        [&](const Conversation& c) { return c.projeto == nome; }));
}

std::string ListaDeConversas::pastaDaConversaNaLista(const std::string& conversaId) {
  auto& s = app();
  s._esquecerPaginaDosProjetosNaLista();
  return s._projetoDaConversaNaLista(conversaId);
}

std::map<std::string, TrabalhoNaLista> ListaDeConversas::trabalhoDasConversasNaLista(
    std::optional<std::map<std::string, TrabalhoNaLista>> tarefas) {
  auto& s = app();
  std::map<std::string, TrabalhoNaLista> r = tarefas ? *tarefas : s.trabalhoDeTarefasNaLista();
  for (const auto& [id, sessao] : s.sessoes) {
    if (!sessao) continue;
    if (sessao->gerando || sessao->finalizando || s._temFilaAndando(id)) {
      r[id] = TrabalhoNaLista::rodando;
      continue;
    }
    auto it = r.find(id);
    if (it != r.end() && it->second == TrabalhoNaLista::rodando) continue;
    bool falhou = (sessao->viva && sessao->viva->status == "failed") ||
                  sessao->ultimoDesfecho == std::optional<TrabalhoNaLista>(TrabalhoNaLista::falhou);
    if (falhou) r[id] = TrabalhoNaLista::falhou;
  }
  return r;
}

base::Tarefa<std::optional<Conversation>> ListaDeConversas::_abertaOuGuardada(std::string id) {
  auto& s = app();
  if (s.current && s.current->id() == id) co_return s.current;
  auto leitura = s.db.getConversation(id);
  co_return co_await std::move(leitura);
}

} // namespace zerezi
