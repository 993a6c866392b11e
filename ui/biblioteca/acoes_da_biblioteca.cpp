// What the library page does with its entries: selection, the entry menu,
// and the actions shared with the full-screen viewer.
#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "app/estado/familias/midias_da_biblioteca.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/biblioteca/dialogos_da_biblioteca.hpp"
#include "ui/biblioteca/estado_da_biblioteca.hpp"
#include "ui/biblioteca_tela_cheia/tela_cheia.hpp"
#include "ui/galeria/visualizador_midia.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

namespace zerezi::biblioteca_ui {

namespace acoes_da_pagina {

void avisar(GtkWidget* tela, const std::string& texto) {
  if (tela) avisarNoTopo(tela, AvisoNoTopo{.texto = texto});
  else avisarNoTopo(AvisoNoTopo{.texto = texto});
}

std::string erroDoEstado(AppState& app, const char* padrao) {
  const auto& e = nucleo(app).erro;
  return e && !base::aparar(*e).empty() ? *e : std::string(t(padrao));
}

bool carregado(const EstadoDaBiblioteca& e, const ItemDaBiblioteca& item) {
  return std::find(e.itens.begin(), e.itens.end(), item) != e.itens.end();
}

OperacoesDaTelaCheia operacoes(Fraca pagina) {
  return {
      .acoesDe = [](const ItemDaBiblioteca& i) { return _acoesDe(i); },
      .rotuloDaAcao = [](AcaoImagem a) { return _rotuloDaAcao(a); },
      .executarAcao = [pagina](AcaoImagem a, ItemDaBiblioteca i) { return _executarAcao(pagina, a, std::move(i)); },
      .abrirArquivo = [pagina](ItemDaBiblioteca i) { return _abrirArquivo(pagina, std::move(i)); },
  };
}

base::Tarefa<void> localizar(AppState& app, std::string conversaId) {
  Navegador* antes = Navegador::raiz();
  auto abrir = operacoesDaBiblioteca(app).openConversation(std::move(conversaId));
  co_await std::move(abrir);
  // Back to the chat: the screen of the layout area and every page above the first go.
  if (TelasNoLayout::instance().atual()) TelasNoLayout::fechar();
  if (Navegador* n = Navegador::raiz(); n && n == antes && n->temTelaAtual()) n->voltarAoPrimeiro();
}

base::Tarefa<std::optional<std::string>> oCaminho(std::string caminho) { co_return caminho; }

base::Tarefa<void> naGaleria(AppState&, GtkWidget* contexto, ItemDaBiblioteca item) {
  galeria::MidiaVisualizavel m{.id = item.id, .nome = item.nome, .mime = item.mime, .arquivo = {}};
  m.arquivo = [caminho = item.caminho] { return oCaminho(caminho); };
  std::vector<galeria::MidiaVisualizavel> lista{std::move(m)};
  auto abrir = galeria::abrirVisualizadorDeMidia(contexto, std::move(lista), 0, nullptr, [] { return true; });
  co_await std::move(abrir);
}

} // namespace acoes_da_pagina

AbrirPaginaDoArquivo& abrirPaginaDoArquivo() {
  static AbrirPaginaDoArquivo f = acoes_da_pagina::naGaleria;
  return f;
}

bool enderecoDaWeb(const std::string& endereco) {
  for (unsigned char c : endereco)
    if (c <= 0x20 || c == 0x7f) return false;
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const std::string esquema = base::minusculasAscii(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const char* host = g_uri_get_host(uri);
  const bool ok = (esquema == "http" || esquema == "https") && host && *host;
  g_uri_unref(uri);
  return ok;
}

// ---- selection ----

void EstadoDaBiblioteca::_comecarSelecao(const std::string& id) {
  selecionando = true;
  selecionados.insert(id);
  pedirRepintura();
}

void EstadoDaBiblioteca::_alternarSelecao(const std::string& id) {
  if (!selecionados.erase(id)) selecionados.insert(id);
  if (selecionados.empty()) selecionando = false;
  pedirRepintura();
}

void EstadoDaBiblioteca::_encerrarSelecao() {
  selecionando = false;
  selecionados.clear();
  pedirRepintura();
}

void EstadoDaBiblioteca::alternarModoDeSelecao() {
  if (selecionando) {
    _encerrarSelecao();
    return;
  }
  selecionando = true;
  selecionados.clear();
  pedirRepintura();
}

void EstadoDaBiblioteca::_selecionarTudoCarregado() {
  if (selecionados.size() == itens.size()) {
    selecionados.clear();
  } else {
    selecionados.clear();
    for (const auto& i : itens) selecionados.insert(i.id);
  }
  pedirRepintura();
}

std::vector<ItemDaBiblioteca> EstadoDaBiblioteca::selecionadasCarregadas() const {
  std::vector<ItemDaBiblioteca> r;
  for (const auto& i : itens)
    if (selecionados.contains(i.id)) r.push_back(i);
  return r;
}

// ---- actions ----

std::vector<AcaoImagem> _acoesDe(const ItemDaBiblioteca& item) {
  std::vector<AcaoImagem> r{AcaoImagem::abrir};
  if (item.videoSemArquivo()) {
    r.push_back(AcaoImagem::localizar);
    return r;
  }
  r.push_back(AcaoImagem::localizar);
  // Sharing saves a copy on this desktop, so a sensitive entry offers neither.
  if (!item.sensivel) {
    r.push_back(AcaoImagem::baixar);
    r.push_back(AcaoImagem::compartilhar);
  }
  if (!item.soLeitura()) {
    r.push_back(item.naNuvem() ? AcaoImagem::removerNuvem : AcaoImagem::adicionarNuvem);
    r.push_back(AcaoImagem::excluir);
  }
  return r;
}

RotuloComIcone _rotuloDaAcao(AcaoImagem acao) {
  switch (acao) {
  case AcaoImagem::abrir: return {t("Abrir"), "view-fullscreen-symbolic"};
  case AcaoImagem::localizar: return {t("Localizar na conversa"), "user-available-symbolic"};
  case AcaoImagem::baixar: return {t("Baixar"), "document-save-symbolic"};
  case AcaoImagem::compartilhar: return {t("Compartilhar"), "emblem-shared-symbolic"};
  case AcaoImagem::adicionarNuvem: return {t("Adicionar à nuvem"), "send-to-symbolic"};
  case AcaoImagem::removerNuvem: return {t("Manter só neste aparelho"), "network-offline-symbolic"};
  case AcaoImagem::excluir: return {t("Excluir mídia"), "user-trash-symbolic"};
  }
  return {};
}

base::Tarefa<bool> _executarAcao(Fraca pagina, AcaoImagem acao, ItemDaBiblioteca item) {
  auto e = pagina.lock();
  if (!e || !e->raiz || !acoes_da_pagina::carregado(*e, item)) co_return false;
  AppState& app = e->app;
  GtkWidget* tela = e->raiz;
  switch (acao) {
  case AcaoImagem::abrir: _abrir(pagina, item); co_return false;
  case AcaoImagem::localizar: {
    e.reset();
    auto ir = acoes_da_pagina::localizar(app, item.conversaId);
    co_await std::move(ir);
    co_return false;
  }
  case AcaoImagem::baixar: {
    e.reset();
    auto salvar = baixarArquivo(app, tela, item.caminho, item.mime, item.nome);
    co_await std::move(salvar);
    co_return false;
  }
  case AcaoImagem::compartilhar: {
    e.reset();
    auto salvar = compartilharArquivo(app, tela, item.caminho, item.mime, item.nome);
    co_await std::move(salvar);
    co_return false;
  }
  case AcaoImagem::adicionarNuvem:
  case AcaoImagem::removerNuvem: {
    e.reset();
    auto mover = _alterarNuvem(pagina, std::move(item), acao == AcaoImagem::adicionarNuvem);
    co_await std::move(mover);
    co_return false;
  }
  case AcaoImagem::excluir: {
    e.reset();
    std::vector<ItemDaBiblioteca> um{std::move(item)};
    auto apagar = _excluir(pagina, std::move(um));
    co_return co_await std::move(apagar);
  }
  }
  co_return false;
}

base::Tarefa<void> _abrirArquivo(Fraca pagina, ItemDaBiblioteca item) {
  auto e = pagina.lock();
  if (!e || !e->raiz) co_return;
  GtkWidget* tela = e->raiz;
  AppState& app = e->app;
  e.reset();
  if (!item.remoto) {
    auto abrir = abrirPaginaDoArquivo()(app, tela, item);
    co_await std::move(abrir);
    co_return;
  }
  const std::string endereco = base::aparar(item.caminho);
  // Only web addresses leave the app: a stored link may name anything.
  if (!enderecoDaWeb(endereco)) {
    acoes_da_pagina::avisar(tela, t("Este link não é um endereço da web e não foi aberto."));
    co_return;
  }
  bool falhou = false;
  try {
    auto abrir = AberturaDeUrls::instance().abrir(endereco);
    co_await std::move(abrir);
  } catch (const std::exception&) {
    falhou = true;
  }
  if (falhou && aindaNaTela(tela)) acoes_da_pagina::avisar(tela, t("Não consegui abrir este endereço."));
}

void _abrir(Fraca pagina, const ItemDaBiblioteca& item) {
  auto e = pagina.lock();
  if (!e || !e->raiz) return;
  auto visiveis = e->_visiveis();
  auto it = std::find_if(visiveis.begin(), visiveis.end(), [&](const auto& v) { return v.id == item.id; });
  if (it == visiveis.end()) return;
  const int indice = static_cast<int>(it - visiveis.begin());
  abrirTelaCheia(e->app, e->raiz, std::move(visiveis), indice, acoes_da_pagina::operacoes(pagina));
}

void _tocar(Fraca pagina, const ItemDaBiblioteca& item) {
  auto e = pagina.lock();
  if (!e) return;
  if (e->selecionando) e->_alternarSelecao(item.id);
  else _abrir(pagina, item);
}

base::Tarefa<void> _abrirMenuNoPonto(Fraca pagina, ItemDaBiblioteca item, int x, int y) {
  auto e = pagina.lock();
  if (!e || !e->raiz) co_return;
  const std::int64_t g = e->geracao;
  GtkWidget* tela = e->raiz;
  e.reset();
  SecaoDoMenu<AcaoImagem> principal, perigo;
  for (AcaoImagem a : _acoesDe(item)) {
    auto r = _rotuloDaAcao(a);
    ItemDoMenu<AcaoImagem> entrada{.rotulo = r.rotulo, .icone = r.icone, .valor = a, .perigo = a == AcaoImagem::excluir,
                                   .marcado = std::nullopt,
                                   .chave = "biblioteca-acao-" + std::string(nomeDaAcao(a)), .dica = std::nullopt};
    (a == AcaoImagem::excluir ? perigo : principal).itens.push_back(std::move(entrada));
  }
  // A second section draws the divider before the deletion.
  std::vector<SecaoDoMenu<AcaoImagem>> secoes{std::move(principal), std::move(perigo)};
  auto menu = menuComSecoes<AcaoImagem>(tela, largura::Ponto{static_cast<double>(x), static_cast<double>(y)},
                                        std::move(secoes));
  std::optional<AcaoImagem> escolha = co_await std::move(menu);
  e = pagina.lock();
  if (!escolha || !e || !e->vigente(g)) co_return;
  e.reset();
  auto rodar = _executarAcao(pagina, *escolha, std::move(item));
  co_await std::move(rodar);
}

base::Tarefa<void> _alterarNuvem(Fraca pagina, ItemDaBiblioteca item, bool paraANuvem) {
  auto e = pagina.lock();
  if (!e || !e->raiz) co_return;
  const std::int64_t g = e->geracao;
  AppState& app = e->app;
  GtkWidget* tela = e->raiz;
  e.reset();
  if (paraANuvem && item.sensivel) {
    auto perguntar = confirmar(tela, {.nome = "dialogo-nuvem-sensivel",
                                      .icone = "send-to-symbolic",
                                      .titulo = t("Guardar também na nuvem?"),
                                      .texto = t("Este item é sensível. Na nuvem ele fica só na sua conta, coberto, e "
                                                 "nunca entra em link público. Você pode tirar de lá quando quiser."),
                                      .confirmar = t("Guardar na nuvem"),
                                      .nomeDoConfirmar = "confirmar-nuvem-sensivel",
                                      .perigo = false});
    if (!co_await std::move(perguntar)) co_return;
  }
  e = pagina.lock();
  if (!e || !e->vigente(g)) co_return;
  e.reset();
  bool ok = false;
  if (paraANuvem) {
    auto mover = midiasDaBiblioteca(app).adicionarArquivoNaNuvem(item);
    ok = co_await std::move(mover);
  } else {
    auto mover = midiasDaBiblioteca(app).removerArquivoDaNuvem(item);
    ok = co_await std::move(mover);
  }
  e = pagina.lock();
  if (!e || !e->vigente(g)) co_return;
  if (ok) {
    acoes_da_pagina::avisar(tela, t(paraANuvem ? "Arquivo adicionado à nuvem" : "Arquivo mantido somente neste aparelho"));
    e->recarregar();
    e->carregarStorage();
  } else {
    acoes_da_pagina::avisar(tela, acoes_da_pagina::erroDoEstado(app, "Não consegui atualizar a nuvem"));
  }
}

base::Tarefa<bool> _excluir(Fraca pagina, std::vector<ItemDaBiblioteca> itens) {
  std::erase_if(itens, [](const ItemDaBiblioteca& i) { return i.soLeitura(); });
  if (itens.empty()) co_return false;
  auto e = pagina.lock();
  if (!e || !e->raiz) co_return false;
  const std::int64_t g = e->geracao;
  AppState& app = e->app;
  GtkWidget* tela = e->raiz;
  e.reset();
  const bool varios = itens.size() > 1;
  auto perguntar = confirmar(tela, {.nome = "dialogo-excluir-midia",
                                    .icone = "user-trash-symbolic",
                                    .titulo = t(varios ? "Excluir arquivos permanentemente?"
                                                       : "Excluir arquivo permanentemente?"),
                                    .texto = t("Os arquivos serão removidos do armazenamento e das conversas "
                                               "sincronizadas. No lugar ficará o aviso “Mídia excluída”."),
                                    .confirmar = t("Excluir"),
                                    .nomeDoConfirmar = "confirmar-excluir-midia",
                                    .perigo = true});
  const bool sim = co_await std::move(perguntar);
  e = pagina.lock();
  if (!sim || !e || !e->vigente(g)) co_return false;
  e.reset();
  std::set<std::string> ids;
  for (const auto& i : itens) ids.insert(i.id);
  auto apagar = midiasDaBiblioteca(app).excluirMidiasDaBiblioteca(itens);
  const bool ok = co_await std::move(apagar);
  e = pagina.lock();
  if (!e || !e->vigente(g)) co_return ok;
  if (!ok) {
    acoes_da_pagina::avisar(tela, acoes_da_pagina::erroDoEstado(app, "Não consegui excluir a mídia"));
    co_return false;
  }
  std::erase_if(e->itens, [&](const ItemDaBiblioteca& i) { return ids.contains(i.id); });
  for (const auto& id : ids) e->selecionados.erase(id);
  if (e->selecionados.empty()) e->selecionando = false;
  esconderAvisos();
  acoes_da_pagina::avisar(tela, t(varios ? "Arquivos excluídos" : "Arquivo excluído"));
  e->carregarStorage();
  e->pedirRepintura();
  co_return true;
}

base::Tarefa<void> _baixarSelecionadas(Fraca pagina) {
  auto e = pagina.lock();
  if (!e || !e->raiz) co_return;
  const std::int64_t g = e->geracao;
  AppState& app = e->app;
  GtkWidget* tela = e->raiz;
  std::vector<ItemDaBiblioteca> fila;
  for (auto& i : e->selecionadasCarregadas())
    if (!i.sensivel) fila.push_back(std::move(i));
  e.reset();
  for (auto& i : fila) {
    e = pagina.lock();
    if (!e || !e->vigente(g)) co_return;
    e.reset();
    auto salvar = baixarArquivo(app, tela, i.caminho, i.mime, i.nome);
    co_await std::move(salvar);
  }
}

} // namespace zerezi::biblioteca_ui
