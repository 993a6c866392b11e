// Loading the library page by database pages, the storage usage, and the
// changes of filter, period and account that start a new load.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>
#include <utility>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/biblioteca/estado_da_biblioteca.hpp"
#include "ui/biblioteca/vista_da_biblioteca.hpp"

namespace zerezi::biblioteca_ui {

std::int64_t _inicioDoDia(std::int64_t ms) {
  GDateTime* t = g_date_time_new_from_unix_local(ms / 1000);
  GDateTime* d = g_date_time_new_local(g_date_time_get_year(t), g_date_time_get_month(t),
                                       g_date_time_get_day_of_month(t), 0, 0, 0);
  const std::int64_t r = g_date_time_to_unix(d) * 1000;
  g_date_time_unref(d);
  g_date_time_unref(t);
  return r;
}

LimitesDoPeriodo limitesDoPeriodo(PeriodoBiblioteca periodo, std::int64_t agoraMs) {
  constexpr std::int64_t kDia = 24LL * 60 * 60 * 1000;
  const std::int64_t d = _inicioDoDia(agoraMs);
  switch (periodo) {
  case PeriodoBiblioteca::hoje: return {d, d + kDia};
  case PeriodoBiblioteca::seteDias: return {d - 6 * kDia, d + kDia};
  case PeriodoBiblioteca::trintaDias: return {d - 29 * kDia, d + kDia};
  case PeriodoBiblioteca::todas:
  case PeriodoBiblioteca::personalizado: break;
  }
  return {};
}

std::string rotuloDoPeriodo(PeriodoBiblioteca periodo) {
  switch (periodo) {
  case PeriodoBiblioteca::todas: return t("Qualquer data");
  case PeriodoBiblioteca::hoje: return t("Hoje");
  case PeriodoBiblioteca::seteDias: return t("Últimos 7 dias");
  case PeriodoBiblioteca::trintaDias: return t("Últimos 30 dias");
  case PeriodoBiblioteca::personalizado: return t("Escolher período…");
  }
  return {};
}

FiltroBiblioteca filtroDoBanco(OrigemDoFiltro origem) {
  switch (origem) {
  case OrigemDoFiltro::todas: return FiltroBiblioteca::todas;
  case OrigemDoFiltro::enviadas: return FiltroBiblioteca::enviadas;
  case OrigemDoFiltro::geradas:
  case OrigemDoFiltro::recebidas: return FiltroBiblioteca::recebidas;
  }
  return FiltroBiblioteca::todas;
}

std::string contagemDoSubtitulo(std::size_t n, bool temMais) {
  if (n == 0) return {};
  std::string r = " · " + std::to_string(n);
  if (temMais) r += "+";
  r += " ";
  r += t(n == 1 && !temMais ? "item" : "itens");
  return r;
}

EstadoDaBiblioteca::EstadoDaBiblioteca(AppState& estado, std::optional<std::string> id, bool emb)
    : app(estado), conversaId(std::move(id)), embutida(emb), filtro(FiltroDaBiblioteca::padrao()),
      escopo(_escopoDaBiblioteca(estado)) {
  ouvinte_ = nucleo(app).adicionarOuvinte([this] { _aoMudarConta(); });
}

EstadoDaBiblioteca::~EstadoDaBiblioteca() { nucleo(app).removerOuvinte(ouvinte_); }

bool EstadoDaBiblioteca::vinculada() const { return conversaId && !base::aparar(*conversaId).empty(); }

bool EstadoDaBiblioteca::vigente(std::int64_t g) const {
  return raiz && g == geracao && _escopoDaBiblioteca(app) == escopo;
}

base::Tarefa<ResultadoDaBusca> EstadoDaBiblioteca::_buscar(int offset, std::int64_t g) {
  ResultadoDaBusca r{.itens = {}, .offset = offset, .temMais = true};
  const std::optional<std::string> conversa = vinculada() ? conversaId : conversaEscolhida;
  OpcoesDaBiblioteca opcoes{.filtro = filtroDoBanco(filtro.origem),
                            .inicio = inicioDoPeriodo,
                            .fimExclusivo = fimDoPeriodo,
                            .offset = offset};
  const FiltroDaBiblioteca filtroDaCarga = filtro;
  const std::string conta = escopo.contaDasConversas;
  for (int i = 0; i < kLeiturasPorCarga && r.temMais; ++i) {
    opcoes.offset = r.offset;
    auto leitura = nucleo(app).db.listarImagensDaBiblioteca(conta, conversa, kLinhasPorLeitura, opcoes);
    PaginaDaBiblioteca pagina = co_await std::move(leitura);
    if (!vigente(g)) co_return ResultadoDaBusca{.itens = {}, .offset = offset, .temMais = false};
    for (auto& item : pagina.itens)
      if (filtroDaCarga.aceita(item)) r.itens.push_back(std::move(item));
    r.offset = pagina.proximoOffset;
    r.temMais = pagina.temMais;
    if (static_cast<int>(r.itens.size()) >= kLinhasPorLeitura) break;
  }
  co_return r;
}

base::Tarefa<void> EstadoDaBiblioteca::_recarregar() {
  if (carregando) {
    recargaPendente = true;
    co_return;
  }
  auto carga = _carregar(true);
  co_await std::move(carga);
}

base::Tarefa<void> EstadoDaBiblioteca::_carregarMais() {
  if (carregando || !temMais) co_return;
  auto carga = _carregar(false);
  co_await std::move(carga);
}

// One load: from the first row, replacing what is shown, or from the next
// offset, adding the entries not shown yet.
base::Tarefa<void> EstadoDaBiblioteca::_carregar(bool doInicio) {
  const std::int64_t g = geracao;
  carregando = true;
  erro.reset();
  if (doInicio) proximoOffset = 0;
  pedirRepintura();
  std::optional<std::string> falha;
  try {
    auto busca = _buscar(proximoOffset, g);
    ResultadoDaBusca r = co_await std::move(busca);
    if (vigente(g) && !recargaPendente) {
      if (doInicio) {
        itens = std::move(r.itens);
        std::set<std::string> carregados;
        for (const auto& i : itens) carregados.insert(i.id);
        std::erase_if(selecionados, [&](const std::string& id) { return !carregados.contains(id); });
      } else {
        std::set<std::string> vistos;
        for (const auto& i : itens) vistos.insert(i.id);
        for (auto& i : r.itens)
          if (vistos.insert(i.id).second) itens.push_back(std::move(i));
      }
      proximoOffset = r.offset;
      temMais = r.temMais;
    }
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!vigente(g)) co_return;
  if (falha && !recargaPendente) erro = falha;
  carregando = false;
  if (recargaPendente) {
    recargaPendente = false;
    recarregar();
  }
  pedirRepintura();
}

base::Tarefa<void> EstadoDaBiblioteca::_carregarStorage() {
  const std::int64_t g = geracao;
  const ProviderProfile* perfil = sincronizacaoDaConta(app).syncProvider();
  if (!perfil) {
    armazenamentoIndisponivel = true;
    pedirRepintura();
    co_return;
  }
  const std::string id = perfil->id();
  const std::string base = perfil->baseUrl;
  try {
    auto chave = provedoresEMotores(app).keyOf(id);
    std::string k = co_await std::move(chave);
    if (!vigente(g)) co_return;
    ZiVidu cliente(base, k, std::chrono::seconds(20));
    auto pedido = cliente.storage();
    nlohmann::json resposta = co_await std::move(pedido);
    if (!vigente(g)) co_return;
    uso = resposta.is_object() ? std::move(resposta) : nlohmann::json::object();
    armazenamentoIndisponivel = false;
    pedirRepintura();
  } catch (const std::exception&) {
    // The earlier usage stays on screen.
  }
}

void EstadoDaBiblioteca::recarregar() { escopoDasTarefas.disparar(_recarregar(), "recarregar a biblioteca"); }
void EstadoDaBiblioteca::carregarMais() { escopoDasTarefas.disparar(_carregarMais(), "carregar mais da biblioteca"); }
void EstadoDaBiblioteca::carregarStorage() {
  escopoDasTarefas.disparar(_carregarStorage(), "uso do armazenamento da biblioteca");
}

void EstadoDaBiblioteca::_aoMudarConta() {
  if (!raiz) return;
  EscopoDaBiblioteca agora = _escopoDaBiblioteca(app);
  if (agora == escopo) return;
  const bool saiu = escopo.conta.has_value() && !agora.conta.has_value();
  escopo = std::move(agora);
  ++geracao;
  itens.clear();
  selecionados.clear();
  selecionando = false;
  uso = nlohmann::json::object();
  armazenamentoIndisponivel = false;
  erro.reset();
  proximoOffset = 0;
  temMais = false;
  carregando = false;
  recargaPendente = false;
  conversaEscolhida.reset();
  filtro = FiltroDaBiblioteca::padrao();
  periodo = PeriodoBiblioteca::todas;
  inicioDoPeriodo.reset();
  fimDoPeriodo.reset();
  busca.clear();
  pedirRepintura();
  if (saiu) return;
  recarregar();
  carregarStorage();
}

void EstadoDaBiblioteca::alternarTipo(TipoDoArquivo tipo) {
  if (carregando) return;
  auto tipos = filtro.tipos;
  if (!tipos.erase(tipo)) tipos.insert(tipo);
  filtro = filtro.copiar(std::move(tipos));
  recarregar();
}

void EstadoDaBiblioteca::escolherOrigem(OrigemDoFiltro origem) {
  if (carregando) return;
  filtro = filtro.copiar(std::nullopt, filtro.origem == origem ? OrigemDoFiltro::todas : origem);
  recarregar();
}

void EstadoDaBiblioteca::escolherConversa(std::optional<std::string> id) {
  conversaEscolhida = std::move(id);
  recarregar();
}

void EstadoDaBiblioteca::adotarPeriodo(PeriodoBiblioteca p, LimitesDoPeriodo limites) {
  periodo = p;
  inicioDoPeriodo = limites.inicio;
  fimDoPeriodo = limites.fim;
  recarregar();
}

std::vector<ItemDaBiblioteca> EstadoDaBiblioteca::_visiveis() const {
  const std::string q = base::minusculas(base::aparar(busca));
  if (q.empty()) return itens;
  std::vector<ItemDaBiblioteca> r;
  for (const auto& i : itens)
    if (base::minusculas(i.nome).find(q) != std::string::npos ||
        base::minusculas(i.tituloDaConversa).find(q) != std::string::npos)
      r.push_back(i);
  return r;
}

} // namespace zerezi::biblioteca_ui
