#include "ui/mcp_relatorios/relatorios_programados.hpp"

#include <gtk/gtk.h>

#include <type_traits>
#include <utility>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "core/mcp_eventos/relatorio_no_chat.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/mcp_relatorios/editor_de_relatorio.hpp"
#include "ui/mcp_relatorios/tela_da_conta_mcp.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace relatorios_mcp {

void reconstruirMantendoFoco(GtkWidget* caixa, const std::function<void()>& construir) {
  std::string focado;
  GtkWidget* topo = gtk_widget_get_toplevel(caixa);
  if (GTK_IS_WINDOW(topo)) {
    GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topo));
    if (f && gtk_widget_is_ancestor(f, caixa)) focado = gtk_widget_get_name(f);
  }
  gtk::esvaziar(caixa);
  construir();
  if (focado.empty()) return;
  std::function<GtkWidget*(GtkWidget*)> achar = [&](GtkWidget* w) -> GtkWidget* {
    if (focado == gtk_widget_get_name(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
    GtkWidget* r = nullptr;
    for (GList* l = filhos; l && !r; l = l->next) r = achar(GTK_WIDGET(l->data));
    g_list_free(filhos);
    return r;
  };
  if (GtkWidget* w = achar(caixa); w && gtk_widget_get_can_focus(w)) gtk_widget_grab_focus(w);
}

bool comFerramentasDeEventos(const Mcp& mcp, const ServidorMcp& servidor) {
  std::vector<std::string> nomes;
  for (const auto& f : mcp.ferramentasDe(servidor)) nomes.push_back(f.name);
  return mcpCompativelComEventos(nomes);
}

std::vector<ServidorMcp> compativeisComEventos(const Mcp& mcp, const std::optional<ServidorMcp>& servidor) {
  std::vector<ServidorMcp> r;
  for (const auto& s : mcp.servidores) {
    if (!s.ligado) continue;
    if (servidor && s.slug() != servidor->slug()) continue;
    if (comFerramentasDeEventos(mcp, s)) r.push_back(s);
  }
  return r;
}

} // namespace relatorios_mcp

namespace {

// The device's zone whether its reading answers at once or as a task.
template <typename T>
base::Tarefa<std::string> relatoriosFusoLido(T leitura) {
  if constexpr (std::is_same_v<T, std::string>)
    co_return leitura;
  else
    co_return co_await std::move(leitura);
}

} // namespace

ServicoDosRelatorios ServicoDosRelatorios::daConta() {
  ServicoDosRelatorios s;
  s.listar = [] { return McpEventosApi::listarRelatorios(); };
  s.criar = [](AgendaDeRelatorio agenda, std::string fuso, std::string url, std::string nome, std::string pedido,
               std::string slug) {
    return McpEventosApi::criarRelatorio(std::move(agenda), std::move(fuso), std::move(url), std::move(nome),
                                         std::move(pedido), std::move(slug));
  };
  s.editar = [](std::string id, AgendaDeRelatorio agenda, std::string fuso, std::string nome, std::string pedido) {
    return McpEventosApi::editarRelatorio(std::move(id), std::move(agenda), std::move(fuso), std::move(nome),
                                          std::move(pedido));
  };
  s.remover = [](std::string id) { return McpEventosApi::removerRelatorio(std::move(id)); };
  s.pausar = [](std::string id) { return McpEventosApi::pausarRelatorio(std::move(id)); };
  s.retomar = [](std::string id) { return McpEventosApi::retomarRelatorio(std::move(id)); };
  s.fusoDoAparelho = [] { return relatoriosFusoLido(fusoDoAparelhoMcp()); };
  return s;
}

namespace {

base::Tarefa<void> relatoriosSemValor(base::Tarefa<RelatorioProgramado> criacao) { co_await std::move(criacao); }

struct Secao final : TelaDaContaMcp {
  AppState& estado;
  Mcp& mcp;
  std::optional<ServidorMcp> servidor;
  ServicoDosRelatorios servico;
  std::vector<RelatorioProgramado> relatorios;
  GtkWidget* corpo = nullptr;
  base::Ouvivel::Id ouvinteDoEstado = 0;
  base::Ouvivel::Id ouvinteDoMcp = 0;
  base::EscopoDeTarefas escopo;

  Secao(AppState& e, Mcp& m, std::optional<ServidorMcp> s, ServicoDosRelatorios sv)
      : TelaDaContaMcp(sv.conta), estado(e), mcp(m), servidor(std::move(s)), servico(std::move(sv)) {}

  base::Tarefa<void> carregar() override;
  void mostrar() override;
  void mudar(base::Tarefa<void> acao, const char* oque) { escopo.disparar(fazer(std::move(acao)), oque); }
  base::Tarefa<void> editar(std::optional<RelatorioProgramado> relatorio);
  base::Tarefa<void> remover(RelatorioProgramado relatorio);
  void contaMudou();
  void construir();
  GtkWidget* bloco(const RelatorioProgramado& r);
  void parar();
};

base::Tarefa<void> Secao::carregar() {
  const int minha = comecarCarga();
  const InstantaneoDaConta conta = guarda.capturar();
  carregando = true;
  erro.reset();
  mostrar();
  auto vale = [this, minha] { return daCarga(minha); };
  try {
    auto pedido = servico.listar();
    std::vector<RelatorioProgramado> lista = co_await std::move(pedido);
    guarda.conferir(conta);
    if (vale()) {
      relatorios.clear();
      for (auto& r : lista)
        if (!servidor || r.conexaoSlug == servidor->slug()) relatorios.push_back(std::move(r));
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[relatorios] leitura falhou: %s", e.what());
    if (vale()) erro = t("Não consegui carregar os relatórios.");
  }
  if (!vale()) co_return;
  carregando = false;
  mostrar();
}

base::Tarefa<void> Secao::editar(std::optional<RelatorioProgramado> relatorio) {
  const InstantaneoDaConta conta = guarda.capturar();
  std::optional<ServidorMcp> escolhido = servidor;
  if (!relatorio) {
    auto compativeis = relatorios_mcp::compativeisComEventos(mcp, servidor);
    if (compativeis.empty()) {
      escolhido.reset();
    } else if (servidor) {
      escolhido = compativeis.front();
    } else {
      auto escolha = escolherConexaoDoRelatorio(raiz, std::move(compativeis));
      escolhido = co_await std::move(escolha);
    }
  }
  if (!raiz || !guarda.atual(conta)) co_return;
  if (!relatorio && !escolhido) co_return;
  std::string fuso = relatorio ? relatorio->fuso : std::string();
  if (!relatorio) {
    try {
      auto leitura = servico.fusoDoAparelho();
      fuso = co_await std::move(leitura);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[relatorios] fuso do aparelho: %s", e.what());
      fuso.clear();
    }
    if (!raiz || !guarda.atual(conta)) co_return;
  }
  auto dialogo = editarRelatorioNoDialogo(raiz, relatorio, fuso);
  std::optional<RelatorioEditado> editado = co_await std::move(dialogo);
  if (!editado || !raiz || !guarda.atual(conta)) co_return;
  if (relatorio) {
    auto acao = fazer(servico.editar(relatorio->id, editado->agenda, editado->fuso, editado->nome, editado->pedido));
    co_await std::move(acao);
  } else {
    auto acao = fazer(relatoriosSemValor(servico.criar(editado->agenda, editado->fuso, escolhido->url, editado->nome,
                                                       editado->pedido, escolhido->slug())));
    co_await std::move(acao);
  }
}

base::Tarefa<void> Secao::remover(RelatorioProgramado relatorio) {
  const InstantaneoDaConta conta = guarda.capturar();
  auto pergunta = acoes::perguntar(raiz, "mcp-eventos-remover-dialogo", t("Remover relatório?"), relatorio.nome,
                                   {acoes::BotaoDoDialogo{t("Remover"), "remover", true, true}});
  std::optional<std::string> resposta = co_await std::move(pergunta);
  if (resposta != "remover" || !raiz || !guarda.atual(conta)) co_return;
  auto acao = fazer(servico.remover(relatorio.id));
  co_await std::move(acao);
}

void Secao::contaMudou() {
  if (guarda.atual(identidade)) return;
  identidade = guarda.capturar();
  relatorios.clear();
  escopo.disparar(carregar(), "ler os relatórios programados");
}

GtkWidget* Secao::bloco(const RelatorioProgramado& r) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, ("mcp-eventos-relatorio-" + r.id).c_str());
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 6);
  auto pack = [caixa](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0); };
  pack(relatorios_mcp::rotulo("mcp-relatorio-nome", r.nome, "titulo"));
  pack(relatorios_mcp::rotulo("mcp-relatorio-agenda", r.agenda.descrever(Idioma::atual()) + " · " + r.fuso,
                              "dim-label"));
  if (r.pausado) pack(relatorios_mcp::rotulo("mcp-relatorio-pausado", t("Pausado"), "dim-label"));
  if (r.motivo) pack(relatorios_mcp::rotulo("mcp-relatorio-motivo", *r.motivo, "dim-label"));
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  const bool ativo = controles();
  const std::string id = r.id;
  const bool pausado = r.pausado;
  auto botao = [botoes, ativo](const std::string& nome, const char* texto, std::function<void()> f) {
    gtk_box_pack_start(GTK_BOX(botoes), relatorios_mcp::botao(nome, t(texto), ativo, std::move(f)), FALSE, FALSE, 0);
  };
  botao("mcp-eventos-alternar-" + id, pausado ? "Retomar" : "Pausar", [this, id, pausado] {
    mudar(pausado ? servico.retomar(id) : servico.pausar(id), "pausar ou retomar um relatório");
  });
  botao("mcp-eventos-editar-" + id, "Editar", [this, r] { escopo.disparar(editar(r), "editar um relatório"); });
  botao("mcp-eventos-remover-" + id, "Remover", [this, r] { escopo.disparar(remover(r), "remover um relatório"); });
  pack(botoes);
  return caixa;
}

void Secao::construir() {
  auto pack = [this](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(corpo), w, FALSE, FALSE, 0); };
  construirTopo(corpo, "mcp-relatorios", [this] { escopo.disparar(carregar(), "ler os relatórios programados"); });
  if (!carregando && relatorios.empty())
    pack(relatorios_mcp::rotulo("mcp-relatorios-vazio", t("Nenhum relatório programado nesta conexão."), "dim-label"));
  const bool temCompativel = !relatorios_mcp::compativeisComEventos(mcp, servidor).empty();
  if (!temCompativel)
    pack(relatorios_mcp::rotulo("mcp-relatorios-sem-conexao", t("Ligue uma conexão compatível para criar relatórios."),
                                "dim-label"));
  pack(relatorios_mcp::rotulo("mcp-eventos-relatorios", t("Relatórios programados"), "titulo"));
  for (const auto& r : relatorios) pack(bloco(r));
  if (temCompativel) {
    GtkWidget* novo = relatorios_mcp::botao("mcp-eventos-novo", t("Novo relatório"), controles(), [this] {
      escopo.disparar(editar(std::nullopt), "criar um relatório");
    });
    gtk_button_set_image(GTK_BUTTON(novo), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(novo), TRUE);
    gtk_widget_set_halign(novo, GTK_ALIGN_START);
    pack(novo);
  }
}

void Secao::mostrar() {
  if (!raiz) return;
  relatorios_mcp::reconstruirMantendoFoco(corpo, [this] { construir(); });
  gtk_widget_show_all(corpo);
}

void Secao::parar() {
  terminar();
  if (ouvinteDoEstado) estado.removerOuvinte(std::exchange(ouvinteDoEstado, 0));
  if (ouvinteDoMcp) mcp.removerOuvinte(std::exchange(ouvinteDoMcp, 0));
}
} // namespace

GtkWidget* SecaoRelatoriosProgramados(AppState& estado, std::optional<ServidorMcp> servidor, Mcp& mcp,
                                      ServicoDosRelatorios servico) {
  auto* s = new Secao(estado, mcp, std::move(servidor), std::move(servico));
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(s->raiz, "mcp-relatorios-secao");
  s->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(s->raiz), s->corpo, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(s->raiz), "zerezi-relatorios", s, [](gpointer d) { delete static_cast<Secao*>(d); });
  g_signal_connect(s->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Secao*>(d)->parar(); }),
                   s);
  s->ouvinteDoEstado = estado.adicionarOuvinte([s] { s->contaMudou(); });
  s->ouvinteDoMcp = mcp.adicionarOuvinte([s] {
    if (s->raiz) s->escopo.disparar(s->carregar(), "ler os relatórios programados");
  });
  s->escopo.disparar(s->carregar(), "ler os relatórios programados");
  gtk_widget_show_all(s->raiz);
  return s->raiz;
}

GtkWidget* SecaoRelatoriosProgramados(AppState& estado, std::optional<ServidorMcp> servidor) {
  return SecaoRelatoriosProgramados(estado, std::move(servidor), Mcp::instance(), ServicoDosRelatorios::daConta());
}

GtkWidget* RelatoriosProgramadosPage(AppState& estado) {
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(corpo), SecaoRelatoriosProgramados(estado, std::nullopt), FALSE, FALSE, 0);
  return conta_extra::pagina("relatorios-programados", conta_extra::cabecalho(t("Relatórios programados"), false),
                             corpo);
}

void abrirRelatoriosProgramados(AppState& estado, GtkWidget* origem) {
  Navegador* n = origem ? navegadorDe(origem) : Navegador::raiz();
  if (!n) return;
  AppState* e = &estado;
  abrirTela("relatorios-programados", [e] { return RelatoriosProgramadosPage(*e); }, *n, std::nullopt);
}

} // namespace zerezi
