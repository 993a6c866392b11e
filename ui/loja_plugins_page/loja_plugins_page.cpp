#include "ui/loja_plugins_page/loja_plugins_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/janela/navegador.hpp"
#include "base/sinal.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/plugins_acoes/acoes_de_plugins.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using loja_plugins::ItemDaLoja;

constexpr int kLarguraDaLoja = 880;
// Cards made at once (more than a tall window shows), then per idle turn:
// hundreds of entries never hold the loop for long.
constexpr std::size_t kPrimeirosCartoes = 24;
constexpr std::size_t kCartoesPorVez = 8;

GtkWidget* comClasse(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
  return w;
}

GtkWidget* acharPorNome(GtkWidget* w, const std::string& nome) {
  if (!gtk_widget_get_visible(w)) return nullptr;
  if (nome == gtk_widget_get_name(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* f = filhos; f && !achado; f = f->next) achado = acharPorNome(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return achado;
}

// An icon, a title and a text under it, in a frame named `nome`; `fim`
// (optional) at the end.
GtkWidget* cartao(const std::string& nome, const char* icone, GtkWidget* titulo, GtkWidget* texto, GtkWidget* fim) {
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, nome.c_str());
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 12);
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(imagem, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), imagem, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), comClasse(titulo, "titulo-do-cartao"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), texto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (fim) {
    gtk_widget_set_valign(fim, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(linha), fim, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(moldura), linha);
  return moldura;
}

std::string resumoDaEntrada(const ManifestoPluginZerezi& m) {
  std::string r = std::string(t("de")) + " " + m.autor;
  if (!m.descricao.empty()) r += " · " + m.descricao;
  return r;
}

struct PaginaDaLoja {
  GtkWidget* raiz = nullptr;
  GtkWidget* lista = nullptr;
  std::vector<ItemDaLoja> itens;
  bool carregando = true;
  std::string erro;
  // Each load counts; an answer to an older one is dropped.
  unsigned geracao = 0;
  base::EscopoDeTarefas tarefas;
  // The cards still to make, from `proximo` on, against the ids installed
  // when the list was built.
  std::size_t proximo = 0;
  std::vector<std::string> instalados;
  guint lote = 0;
  // Cards of an earlier build, hidden, destroyed a batch per idle turn.
  std::vector<GtkWidget*> velhos;
  guint limpeza = 0;

  bool montada() const { return raiz != nullptr; }

  base::Tarefa<void> carregar() {
    const unsigned minha = ++geracao;
    carregando = true;
    erro.clear();
    mostrar();
    std::vector<ItemDaLoja> novos;
    std::string falha;
    try {
      auto buscar = LojaPlugins::instance().catalogo();
      novos = co_await std::move(buscar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      falha = textoDaFalha(std::current_exception());
    }
    if (!montada() || minha != geracao) co_return;
    if (falha.empty()) itens = std::move(novos);
    erro = falha;
    carregando = false;
    mostrar();
  }

  base::Tarefa<void> instalar(ManifestoPluginZerezi m) {
    auto acao = AcoesDePlugins::instalar(raiz, std::move(m));
    const bool instalado = co_await std::move(acao);
    if (instalado && montada()) mostrar();
  }

  base::Tarefa<void> porLink() {
    auto acao = AcoesDePlugins::instalarPorLink(raiz);
    co_await std::move(acao);
    if (montada()) mostrar();
  }

  GtkWidget* cartaoDaEntrada(const ManifestoPluginZerezi& m, bool instalado) {
    GtkWidget* titulo = conta_extra::rotulo("loja-plugin-titulo", m.nome + " " + m.versao);
    GtkWidget* resumo = conta_extra::rotulo("loja-plugin-resumo", resumoDaEntrada(m), true);
    gtk_label_set_lines(GTK_LABEL(resumo), 3);
    gtk_label_set_ellipsize(GTK_LABEL(resumo), PANGO_ELLIPSIZE_END);
    GtkWidget* fim = nullptr;
    if (instalado) {
      fim = comClasse(gtk_label_new(t("instalado")), "chip");
      gtk_widget_set_name(fim, ("loja-plugin-instalado-" + m.id).c_str());
    } else {
      fim = gtk_button_new_with_label(t("Instalar"));
      gtk_widget_set_name(fim, ("loja-plugin-instalar-" + m.id).c_str());
      comClasse(fim, "tonal");
      atk_object_set_name(gtk_widget_get_accessible(fim), (std::string(t("Instalar")) + " " + m.nome).c_str());
      gtk::aoClicar(fim, [this, m] { tarefas.disparar(instalar(m), "instalar um plugin da loja"); });
    }
    return cartao("loja-plugin-" + m.id, "application-x-addon-symbolic", titulo, resumo, fim);
  }

  // Rebuilt from the fields and the installed plug-ins, keeping the focused
  // control (by its name) where it still is.
  void mostrar() {
    if (!lista) return;
    std::string focado;
    GtkWidget* topo = gtk_widget_get_toplevel(lista);
    if (GTK_IS_WINDOW(topo))
      if (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topo)); f && gtk_widget_is_ancestor(f, lista))
        focado = gtk_widget_get_name(f);
    montar();
    if (!focado.empty())
      if (GtkWidget* f = acharPorNome(lista, focado)) gtk_widget_grab_focus(f);
  }

  void por(GtkWidget* w) {
    gtk_box_pack_start(GTK_BOX(lista), w, FALSE, FALSE, 0);
    gtk_widget_show_all(w);
  }

  void montar() {
    if (lote) g_source_remove(lote);
    lote = 0;
    tirarOsAnteriores();
    if (carregando) {
      GtkWidget* girando = gtk_spinner_new();
      gtk_widget_set_name(girando, "loja-plugins-carregando");
      gtk_widget_set_size_request(girando, 32, 32);
      gtk_widget_set_halign(girando, GTK_ALIGN_CENTER);
      gtk_widget_set_margin_top(girando, 48);
      gtk_spinner_start(GTK_SPINNER(girando));
      por(girando);
      return;
    }
    if (!erro.empty()) {
      GtkWidget* texto = conta_extra::rotulo("loja-plugins-erro-texto", erro, true);
      gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
      por(cartao("loja-plugins-erro", "network-offline-symbolic",
                 conta_extra::rotulo("loja-plugins-erro-titulo", t("Não consegui abrir a loja")), texto, nullptr));
    } else if (itens.empty()) {
      por(conta_extra::rotulo("loja-plugins-vazio", t("Nenhum plugin publicado ainda.")));
      por(conta_extra::rotulo("loja-plugins-vazio-dica", t("Você ainda pode instalar por link, no ícone acima."), true));
    }
    instalados.clear();
    for (const auto& p : CatalogoPluginsZerezi::instance().itens()) instalados.push_back(p.id);
    proximo = 0;
    acrescentar(kPrimeirosCartoes);
  }

  void acrescentar(std::size_t quantos) {
    const std::size_t ate = std::min(itens.size(), proximo + quantos);
    for (; proximo < ate; ++proximo) {
      const auto& m = itens[proximo].manifesto;
      const bool instalado = std::find(instalados.begin(), instalados.end(), m.id) != instalados.end();
      GtkWidget* c = cartaoDaEntrada(m, instalado);
      por(c);
    }
    if (proximo < itens.size() && !lote)
      lote = g_idle_add(
          +[](gpointer d) -> gboolean {
            auto* p = static_cast<PaginaDaLoja*>(d);
            p->lote = 0;
            if (p->lista) p->acrescentar(kCartoesPorVez);
            return G_SOURCE_REMOVE;
          },
          this);
  }

  // Hundreds of cards cost tens of milliseconds to destroy: they are
  // hidden at once and go over the next idle turns; a few go at once.
  void tirarOsAnteriores() {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    std::vector<GtkWidget*> agora;
    for (GList* f = filhos; f; f = f->next) {
      auto* w = GTK_WIDGET(f->data);
      if (std::find(velhos.begin(), velhos.end(), w) == velhos.end()) agora.push_back(w);
    }
    g_list_free(filhos);
    if (agora.size() <= kCartoesPorVez) {
      for (GtkWidget* w : agora) gtk_widget_destroy(w);
      return;
    }
    for (GtkWidget* w : agora) {
      gtk_widget_hide(w);
      velhos.push_back(w);
    }
    if (!limpeza)
      limpeza = g_idle_add(
          +[](gpointer d) -> gboolean {
            auto* p = static_cast<PaginaDaLoja*>(d);
            for (std::size_t i = 0; i < kCartoesPorVez && !p->velhos.empty(); ++i) {
              gtk_widget_destroy(p->velhos.back());
              p->velhos.pop_back();
            }
            if (!p->velhos.empty()) return G_SOURCE_CONTINUE;
            p->limpeza = 0;
            return G_SOURCE_REMOVE;
          },
          this);
  }

  void parar() {
    if (lote) g_source_remove(lote);
    if (limpeza) g_source_remove(limpeza);
    lote = limpeza = 0;
    velhos.clear(); // the page's own destruction takes them
    raiz = lista = nullptr;
  }
};

} // namespace

GtkWidget* LojaPluginsPage() {
  auto* p = new PaginaDaLoja();
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->lista, "loja-plugins-lista");
  gtk_widget_set_margin_bottom(p->lista, 32);

  GtkWidget* cabecalho = conta_extra::cabecalho(t("Loja de plugins"), false);
  GtkWidget* atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "loja-plugins-atualizar", t("Atualizar"));
  gtk::aoClicar(atualizar, [p] { p->tarefas.disparar(p->carregar(), "carregar a loja de plugins"); });
  GtkWidget* porLink = gtk::botaoDeIcone("insert-link-symbolic", "loja-plugins-por-link", t("Instalar por link"));
  gtk::aoClicar(porLink, [p] { p->tarefas.disparar(p->porLink(), "instalar um plugin por link"); });
  gtk_box_pack_end(GTK_BOX(cabecalho), atualizar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cabecalho), porLink, FALSE, FALSE, 0);

  GtkWidget* pagina =
      conta_extra::pagina("loja-plugins-conteudo", cabecalho, Miolo(p->lista, kLarguraDaLoja));
  gtk_widget_set_name(pagina, "loja-plugins-page");
  p->raiz = pagina;
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-loja-plugins", p, [](gpointer d) {
    auto* p = static_cast<PaginaDaLoja*>(d);
    p->parar();
    delete p;
  });
  g_signal_connect(pagina, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PaginaDaLoja*>(d)->parar(); }), p);
  p->tarefas.disparar(p->carregar(), "carregar a loja de plugins");
  gtk_widget_show_all(pagina);
  return pagina;
}

base::Tarefa<void> abrirLojaDePluginsSobre(GtkWidget* pagina) {
  Navegador* n = navegadorDe(pagina);
  if (!n) co_return;
  GtkWidget* loja = LojaPluginsPage();
  // Shared with the handler: this task may be dropped before the page goes.
  auto fechou = std::make_shared<base::Sinal>();
  g_signal_connect_data(loja, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          (*static_cast<std::shared_ptr<base::Sinal>*>(d))->disparar();
                        }),
                        new std::shared_ptr<base::Sinal>(fechou),
                        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<base::Sinal>*>(d); },
                        GConnectFlags{});
  n->empilhar(loja);
  co_await fechou->esperar();
}

void instalarLojaDePlugins() {
  abrirLojaDePlugins = [](AppState& estado, GtkWidget* pagina) {
    AcoesDePlugins::estadoDaConta() = &estado;
    return abrirLojaDePluginsSobre(pagina);
  };
}

} // namespace zerezi
