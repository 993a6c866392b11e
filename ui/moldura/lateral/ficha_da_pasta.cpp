#include "ui/moldura/lateral/ficha_da_pasta.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/lateral/ficha_da_pasta.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "core/projetos/metricas_projeto.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"

namespace zerezi {

namespace {

const char* corCssDa(lateral::CorDaFicha c) {
  switch (c) {
  case lateral::CorDaFicha::verde: return "#16A34A";
  case lateral::CorDaFicha::erro: return "@error_color";
  case lateral::CorDaFicha::neutra: break;
  }
  return "@insensitive_fg_color";
}

GtkWidget* linhaFicha(const std::string& rotulo, const std::string& valor) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* r = gtk_label_new(rotulo.c_str());
  gtk_widget_set_size_request(r, 116, -1);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  GtkWidget* v = gtk_label_new(valor.c_str());
  gtk_label_set_xalign(GTK_LABEL(v), 0);
  gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
  gtk_label_set_selectable(GTK_LABEL(v), TRUE);
  // Copied with the mouse; taking the card's first focus would select it whole.
  gtk_widget_set_can_focus(v, FALSE);
  estilizar(v, "* { font-weight: bold; }");
  gtk_widget_set_name(v, ("ficha-" + rotulo).c_str());
  gtk_box_pack_start(GTK_BOX(l), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), v, TRUE, TRUE, 0);
  return l;
}

GtkWidget* tagFicha(const char* icone, const std::string& texto, const std::string& cor, const char* nome) {
  GtkWidget* t = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(t, nome);
  gtk_box_pack_start(GTK_BOX(t), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_box_pack_start(GTK_BOX(t), l, FALSE, FALSE, 0);
  estilizar(t, "* { color: " + cor + "; background-color: alpha(" + cor + ", 0.11); border: 1px solid alpha(" + cor +
                   ", 0.26); border-radius: 10px; padding: 2px 8px; font-weight: bold; }");
  return t;
}

GtkWidget* conteudo(const lateral::ValoresDaFicha& v, const std::optional<Projeto>& p, GtkWidget** metricasOut) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "ficha-da-pasta");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 14);

  const char* acento = v.acento == lateral::AcentoDaFicha::terciaria  ? "#7C3AED"
                       : v.acento == lateral::AcentoDaFicha::secundaria ? "#0F766E"
                                                                        : "@theme_selected_bg_color";
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  const bool ssh = p && p->onde == OndeMora::ssh;
  const bool rede = p && p->onde == OndeMora::rede;
  GtkWidget* icone = gtk_image_new_from_icon_name(ssh ? "network-server-symbolic" : rede ? "folder-remote-symbolic" : "folder-symbolic",
                                                  GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_size_request(icone, 38, 38);
  estilizar(icone, std::string("* { color: ") + acento + "; background-color: alpha(" + acento + ", 0.12); border-radius: 9px; }");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(v.titulo.c_str());
  gtk_widget_set_name(titulo, "ficha-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_lines(GTK_LABEL(titulo), 2);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  estilizar(titulo, "* { font-weight: bold; font-size: 1.15em; }");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);

  GtkWidget* tags = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(tags), tagFicha("view-dual-symbolic", t(v.tipo), acento, "ficha-tipo"), FALSE, FALSE, 0);
  const char* iconeDoStatus = v.conectado ? "emblem-ok-symbolic" : ssh ? "network-offline-symbolic" : "computer-symbolic";
  gtk_box_pack_start(GTK_BOX(tags), tagFicha(iconeDoStatus, t(v.status), corCssDa(v.corDoStatus), "ficha-status"), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), tags, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  for (const auto& [rotulo, valor] : v.linhas) gtk_box_pack_start(GTK_BOX(caixa), linhaFicha(t(rotulo), valor), FALSE, FALSE, 0);

  // Filled once the metrics arrive; the card does not wait for them.
  GtkWidget* metricas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(metricas, "ficha-metricas");
  gtk_box_pack_start(GTK_BOX(caixa), metricas, FALSE, FALSE, 4);
  *metricasOut = metricas;
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  gtk_widget_show_all(rolagem);
  return rolagem;
}

GtkWidget* notaDasMetricas(const char* nome, const char* texto) {
  GtkWidget* sem = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(sem, nome);
  gtk_box_pack_start(GTK_BOX(sem), gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* nota = gtk_label_new(t(texto));
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  gtk_box_pack_start(GTK_BOX(sem), nota, TRUE, TRUE, 0);
  return sem;
}

// Nothing known (or nothing asked) reads as metrics unavailable.
void mostrarMetricas(GtkWidget* caixa, const std::optional<MetricasProjeto>& m) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
  if (!m || m->vazia()) {
    gtk_box_pack_start(GTK_BOX(caixa),
                       notaDasMetricas("ficha-sem-metricas", "As métricas aparecem quando a pasta ou o servidor está acessível."),
                       FALSE, FALSE, 0);
  } else {
    auto linha = [&](const char* rotulo, const std::optional<std::string>& valor) {
      if (valor) gtk_box_pack_start(GTK_BOX(caixa), linhaFicha(t(rotulo), *valor), FALSE, FALSE, 0);
    };
    auto bytes = [](const std::optional<std::int64_t>& b) {
      return b ? std::optional<std::string>(formatarBytesProjeto(*b)) : std::nullopt;
    };
    auto numero = [](const std::optional<std::int64_t>& n) {
      return n ? std::optional<std::string>(std::to_string(*n)) : std::nullopt;
    };
    linha("Arquivos", numero(m->arquivos));
    linha("Tamanho", bytes(m->bytes));
    linha("Espaço livre", bytes(m->bytesLivres));
    linha("Última alteração", m->ultimaEdicaoMs ? std::optional<std::string>(lateral::dataHoraCurta(*m->ultimaEdicaoMs))
                                                 : std::nullopt);
    linha("Sistema", m->sistema);
    linha("Arquitetura", m->arquitetura);
    linha("Mudanças no git", numero(m->mudancas));
    if (m->parcial)
      gtk_box_pack_start(GTK_BOX(caixa),
                         notaDasMetricas("ficha-metricas-parciais", "Números parciais: a contagem parou antes do fim."),
                         FALSE, FALSE, 0);
  }
  gtk_widget_show_all(caixa);
}

// Local metrics only for this device's folder while it is there; SSH only
// over a terminal connected to the host; LAN through the sharing device.
base::Tarefa<std::optional<MetricasProjeto>> coletarMetricasDaFicha(std::optional<Projeto> projeto, bool daqui) {
  if (!projeto) co_return std::nullopt;
  try {
    switch (projeto->onde) {
    case OndeMora::local: {
      if (!daqui) co_return std::nullopt;
      auto presente = conferirDiretorio(projeto->caminho);
      if (co_await std::move(presente) != std::optional<bool>(true)) co_return std::nullopt;
      auto coleta = coletarMetricasProjetoLocal(projeto->caminho);
      co_return co_await std::move(coleta);
    }
    case OndeMora::ssh: {
      // Asked again before each script: the terminal may drop its connection meanwhile.
      auto conexao = [host = projeto->host, usuario = projeto->usuario, porta = projeto->porta]() -> ClienteSsh* {
        Terminal* term = Terminais::instance().conectadoEm(host, usuario, porta);
        return term ? term->clienteSsh() : nullptr;
      };
      if (!conexao()) co_return std::nullopt;
      auto coleta = coletarMetricasProjetoSsh(conexao, projeto->caminho);
      co_return co_await std::move(coleta);
    }
    case OndeMora::rede: {
      const std::shared_ptr<ClienteDePasta> cliente = PastasEmRede::instance().de(&*projeto);
      if (!cliente) co_return std::nullopt;
      auto coleta = cliente->metricas(projeto->caminho);
      co_return co_await std::move(coleta);
    }
    }
  } catch (const std::exception&) {
    // An unreachable device or a refused path: shown as unavailable.
  }
  co_return std::nullopt;
}

base::Tarefa<void> preencherMetricasDaFicha(GtkWidget* caixa, std::optional<Projeto> projeto, bool daqui) {
  // The card may close while the folder answers.
  GtkWidget* alvo = caixa;
  g_object_add_weak_pointer(G_OBJECT(alvo), reinterpret_cast<gpointer*>(&alvo));
  struct Soltar {
    GtkWidget*& w;
    ~Soltar() {
      if (w) g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
    }
  } soltar{alvo};
  auto coleta = coletarMetricasDaFicha(std::move(projeto), daqui);
  auto m = co_await std::move(coleta);
  if (alvo) mostrarMetricas(alvo, m);
}

} // namespace

base::Tarefa<void> fichaDaPasta(GtkWidget* cabecalho, AppState& estado, std::string nome, std::int64_t quantidade) {
  // The header may go while the cloud answers: a weak pointer tells.
  GtkWidget* ancora = cabecalho;
  g_object_add_weak_pointer(G_OBJECT(ancora), reinterpret_cast<gpointer*>(&ancora));
  struct Soltar {
    GtkWidget*& w;
    ~Soltar() {
      if (w) g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
    }
  } soltar{ancora};
  const std::string conta = sincronizacaoDaConta(estado).contaDasConversas();
  const std::int64_t geracao = nucleo(estado).store.geracaoDaConta();

  lateral::EntradaDaFicha e;
  e.nome = nome;
  e.quantidade = quantidade;
  e.projeto = Projetos::instance().porNome(nome);
  e.conversas = listaDeConversas(estado).conversations;
  e.aberta = nucleo(estado).current;
  e.daqui = !e.projeto || daquiMesmo(*e.projeto);
  e.esteAparelho = Projetos::esteAparelho();
  for (const auto& t : Tarefas::instance().lista) e.conversasDasTarefas.push_back(t.conversaId);
  if (e.projeto && e.projeto->onde == OndeMora::ssh) {
    const auto& p = *e.projeto;
    if (Terminal* term = Terminais::instance().terminalEm(p.host, p.usuario, p.porta)) {
      e.temTerminal = true;
      e.terminalConectado = term->conectado();
    }
    e.ultimaConexao = nucleo(estado).store.readSshLastConnection(p.host, p.porta, p.usuario);
    if (p.hospedadoNaNuvem() && sincronizacaoDaConta(estado).syncProvider()) {
      try {
        auto cliente = co_await sincronizacaoDaConta(estado).clienteDaConta();
        if (cliente) {
          const nlohmann::json r = co_await cliente->nuvemSessoes();
          std::optional<std::string> achado;
          if (r.contains("data") && r["data"].is_array())
            for (const auto& s : r["data"]) {
              if (!s.is_object() || !s.contains("host")) continue;
              const auto& h = s["host"];
              if ((h.is_string() ? h.get<std::string>() : h.dump()) != p.host) continue;
              const auto& est = s.value("estado", nlohmann::json());
              achado = est.is_string() ? est.get<std::string>() : est.dump();
            }
          e.estadoDaNuvem = achado.value_or("sem sessão");
        }
      } catch (const std::exception&) {
        e.estadoDaNuvem.reset();
      }
    }
  }
  if (!ancora || !gtk_widget_get_mapped(ancora) || conta != sincronizacaoDaConta(estado).contaDasConversas() ||
      geracao != nucleo(estado).store.geracaoDaConta())
    co_return;
  const auto valores = lateral::calcularFicha(e);
  const auto projeto = e.projeto;
  largura::OpcoesDoDropdown opcoes;
  opcoes.largura = 420;
  opcoes.alturaMax = 590;
  // Made before the wait: g++ 12 destroys a closure built inside a
  // co_await expression twice.
  const bool daqui = e.daqui;
  auto aberto = largura::abrirDropdown(
      ancora,
      [valores, projeto, daqui](std::function<void()>) {
        GtkWidget* metricas = nullptr;
        GtkWidget* c = conteudo(valores, projeto, &metricas);
        // Holds only its own copies and a weak pointer to the box.
        base::disparar(preencherMetricasDaFicha(metricas, projeto, daqui), "métricas do projeto");
        return c;
      },
      opcoes);
  co_await std::move(aberto);
}

} // namespace zerezi
