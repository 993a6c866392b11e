#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "base/texto.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/personalizar/estado_personalizar.hpp"
#include "ui/personalizar_cartoes/cartoes_personalizar.hpp"
#include "ui/plugins_acoes/acoes_de_plugins.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace secao_de_plugins {

using loja_plugins::ItemDaLoja;

constexpr int kLarguraDaLista = 980;

struct EstadoSecaoPlugins {
  OpcoesSecaoPlugins opcoes;
  GtkWidget* raiz = nullptr; // null once the section is gone
  GtkWidget* corpo = nullptr;
  GtkWidget* abaLoja = nullptr;
  GtkWidget* abaMeus = nullptr;
  GtkWidget* rotuloMeus = nullptr;
  bool trocandoAba = false;

  std::vector<ItemDaLoja> itens;
  bool carregando = true;
  std::string erro;
  base::EscopoDeTarefas tarefas;

  bool montada() const { return raiz != nullptr; }
  void repintar();
  base::Tarefa<void> carregar();
};

std::string textoDaBusca(const EstadoSecaoPlugins& e) {
  return e.opcoes.busca ? base::aparar(gtk_entry_get_text(GTK_ENTRY(e.opcoes.busca))) : std::string();
}

std::string minusculas(const std::string& s) {
  gchar* m = g_utf8_strdown(s.c_str(), -1);
  std::string r = m;
  g_free(m);
  return r;
}

bool corresponde(const ManifestoPluginZerezi& m, const std::string& buscaMinuscula) {
  if (buscaMinuscula.empty()) return true;
  return minusculas(m.nome + " " + m.descricao + " " + m.autor).find(buscaMinuscula) != std::string::npos;
}

std::string textoDaFalhaDaLoja(std::exception_ptr falha) {
  try {
    std::rethrow_exception(falha);
  } catch (const std::exception& e) {
    return base::semPrefixoDeExcecao(e.what());
  } catch (...) {
    return t("Algo deu errado. Tente de novo.");
  }
}

base::Tarefa<void> EstadoSecaoPlugins::carregar() {
  carregando = true;
  erro.clear();
  repintar();
  std::vector<ItemDaLoja> novos;
  std::string falha;
  try {
    auto buscar = LojaPlugins::instance().catalogo();
    novos = co_await std::move(buscar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = textoDaFalhaDaLoja(std::current_exception());
    if (falha.empty()) falha = t("Algo deu errado. Tente de novo.");
  }
  if (!montada()) co_return;
  // Each load writes its own result; the store items stay after a failure.
  if (falha.empty()) itens = std::move(novos);
  erro = falha;
  carregando = false;
  repintar();
}

EstadoSecaoPlugins* estadoDe(GtkWidget* secao) {
  return static_cast<EstadoSecaoPlugins*>(g_object_get_data(G_OBJECT(secao), "zerezi-secao-plugins"));
}

GtkWidget* comClasse(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
  return w;
}

GtkWidget* rotuloCentrado(const std::string& texto, const char* classe) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_widget_set_halign(r, GTK_ALIGN_CENTER);
  if (classe) comClasse(r, classe);
  return r;
}

GtkWidget* vazio(const std::string& titulo, const std::string& dica) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "plugins-vazio");
  gtk_widget_set_margin_top(caixa, 24);
  gtk_widget_set_margin_bottom(caixa, 12);
  GtkWidget* icone = gtk_image_new_from_icon_name(icones_personalizar::kPlugin, GTK_ICON_SIZE_DIALOG);
  comClasse(icone, "dim-label");
  atk_object_set_role(gtk_widget_get_accessible(icone), ATK_ROLE_FILLER);
  gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
  GtkWidget* t1 = rotuloCentrado(titulo, "plugins-vazio-titulo");
  gtk_widget_set_name(t1, "plugins-vazio-titulo");
  gtk_box_pack_start(GTK_BOX(caixa), t1, FALSE, FALSE, 0);
  if (!dica.empty()) {
    GtkWidget* d = rotuloCentrado(dica, "plugins-vazio-dica");
    gtk_widget_set_name(d, "plugins-vazio-dica");
    comClasse(d, "dim-label");
    gtk_box_pack_start(GTK_BOX(caixa), d, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* erroDaLoja(EstadoSecaoPlugins& e) {
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, "plugins-erro");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 14);
  GtkWidget* icone = gtk_image_new_from_icon_name("network-offline-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* titulo = gtk_label_new(t("Não consegui abrir a loja"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  comClasse(titulo, "plugins-erro-titulo");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(e.erro.c_str());
  gtk_widget_set_name(texto, "plugins-erro-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_lines(GTK_LABEL(texto), 3);
  gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
  comClasse(texto, "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), texto, FALSE, FALSE, 0);
  GtkWidget* denovo = gtk_button_new_with_label(t("Tentar de novo"));
  gtk_widget_set_name(denovo, "plugins-tentar-de-novo");
  gtk_button_set_relief(GTK_BUTTON(denovo), GTK_RELIEF_NONE);
  gtk_widget_set_halign(denovo, GTK_ALIGN_START);
  EstadoSecaoPlugins* pe = &e;
  gtk::aoClicar(denovo, [pe] { pe->tarefas.disparar(pe->carregar(), "carregar a loja de plugins"); });
  gtk_box_pack_start(GTK_BOX(textos), denovo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(moldura), linha);
  return moldura;
}

GtkWidget* carregandoLoja() {
  GtkWidget* s = gtk_spinner_new();
  gtk_widget_set_name(s, "plugins-carregando");
  gtk_spinner_start(GTK_SPINNER(s));
  gtk_widget_set_size_request(s, 32, 32);
  gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(s, 24);
  atk_object_set_name(gtk_widget_get_accessible(s), t("Carregando"));
  return s;
}

gboolean repintarAgendado(gpointer d) {
  if (auto* secao = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(d)))) {
    if (EstadoSecaoPlugins* e = estadoDe(secao)) e->repintar();
    g_object_unref(secao);
  }
  return G_SOURCE_REMOVE;
}

// After the current handler: a card's own switch may be what asked.
void repintarDepois(GtkWidget* secao) {
  auto* fraca = g_new0(GWeakRef, 1);
  g_weak_ref_init(fraca, secao);
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, repintarAgendado, fraca, +[](gpointer d) {
    g_weak_ref_clear(static_cast<GWeakRef*>(d));
    g_free(d);
  });
}

// The actions outlive the section (a write half done is never dropped);
// they show their notices over it while it is there, and then the cards
// show the catalogue as it is, refused switch included.
void disparar(GtkWidget* secao, base::Tarefa<void> acao, const char* nome) {
  base::disparar(
      [](GtkWidget* secao, base::Tarefa<void> acao) -> base::Tarefa<void> {
        gtk::WidgetVivo vivo(secao);
        co_await std::move(acao);
        if (vivo.widget()) repintarDepois(vivo.widget());
      }(secao, std::move(acao)),
      nome);
}

base::Tarefa<void> instalarDaLoja(GtkWidget* contexto, ManifestoPluginZerezi m) {
  auto instalar = AcoesDePlugins::instalar(contexto, std::move(m));
  co_await std::move(instalar);
}

base::Tarefa<void> abrirFicha(GtkWidget* contexto, ManifestoPluginZerezi m) {
  auto f = AcoesDePlugins::ficha(contexto, std::move(m), false);
  co_await std::move(f);
}

GtkWidget* menuDoInstalado(EstadoSecaoPlugins& e, const ManifestoPluginZerezi& m) {
  GtkWidget* botao = gtk_menu_button_new();
  gtk_widget_set_name(botao, ("plugin-menu-" + m.id).c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON));
  const std::string dica = std::string(t("Opções")) + ": " + m.nome;
  gtk_widget_set_tooltip_text(botao, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(botao), dica.c_str());

  GtkWidget* pop = gtk_popover_new(botao);
  gtk_widget_set_name(pop, ("plugin-menu-" + m.id + "-opcoes").c_str());
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
  struct Entrada {
    const char* valor;
    std::string rotulo;
  };
  const Entrada entradas[] = {{"alternar", t(m.habilitado ? "Desligar" : "Ligar")},
                              {"ficha", t("Detalhes")},
                              {"remover", t("Remover")}};
  EstadoSecaoPlugins* pe = &e;
  for (const auto& en : entradas) {
    GtkWidget* b = gtk_model_button_new();
    g_object_set(b, "text", en.rotulo.c_str(), nullptr);
    gtk_widget_set_name(b, ("plugin-menu-" + m.id + "-" + en.valor).c_str());
    const std::string valor = en.valor;
    gtk::aoClicar(b, [pe, m, valor] {
      GtkWidget* c = pe->raiz;
      if (!c) return;
      if (valor == "alternar")
        disparar(c, AcoesDePlugins::alternar(c, m, !m.habilitado), "alternar um plugin");
      else if (valor == "remover")
        disparar(c, AcoesDePlugins::remover(c, m), "remover um plugin");
      else
        disparar(c, abrirFicha(c, m), "ficha de um plugin");
    });
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(coluna);
  gtk_container_add(GTK_CONTAINER(pop), coluna);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(botao), pop);
  return botao;
}

std::string textoDoInstalado(const ManifestoPluginZerezi& m) {
  if (!m.descricao.empty()) return m.descricao;
  std::string r;
  for (std::size_t i = 0; i < m.componentes.size(); ++i) r += (i ? ", " : "") + m.componentes[i].chave();
  return r;
}

GtkWidget* cartaoMeu(EstadoSecaoPlugins& e, const ManifestoPluginZerezi& m) {
  GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, ("plugin-ligar-" + m.id).c_str());
  comClasse(chave, "plugin-chave-pequena");
  gtk_switch_set_active(GTK_SWITCH(chave), m.habilitado);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(chave), m.nome.c_str());
  struct Dados {
    EstadoSecaoPlugins* e;
    ManifestoPluginZerezi m;
  };
  g_signal_connect_data(chave, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                          auto* dd = static_cast<Dados*>(d);
                          if (!dd->e->raiz) return;
                          disparar(dd->e->raiz, AcoesDePlugins::alternar(dd->e->raiz, dd->m, gtk_switch_get_active(s)),
                                   "alternar um plugin");
                        }),
                        new Dados{&e, m}, +[](gpointer d, GClosure*) { delete static_cast<Dados*>(d); },
                        GConnectFlags{});
  gtk_box_pack_start(GTK_BOX(fim), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fim), menuDoInstalado(e, m), FALSE, FALSE, 0);

  CartaoPersonalizar c;
  c.icone = icones_personalizar::kPlugin;
  c.titulo = m.nome;
  c.texto = textoDoInstalado(m);
  c.id = m.id;
  c.acao = fim;
  c.apagado = !m.habilitado;
  c.estado = t(m.habilitado ? "Ligado" : "Desligado");
  c.nomeDoWidget = "plugin-meu-" + m.id;
  EstadoSecaoPlugins* pe = &e;
  c.aoTocar = [pe, m] {
    if (pe->raiz) disparar(pe->raiz, abrirFicha(pe->raiz, m), "ficha de um plugin");
  };
  return criarCartaoPersonalizar(std::move(c));
}

GtkWidget* cartaoDaLoja(EstadoSecaoPlugins& e, const ManifestoPluginZerezi& m,
                        const std::optional<ManifestoPluginZerezi>& instalado) {
  CartaoPersonalizar c;
  c.icone = icones_personalizar::kPlugin;
  c.titulo = m.nome;
  c.texto = m.descricao.empty() ? std::string(t("de")) + " " + m.autor : m.descricao;
  c.id = m.id;
  c.nomeDoWidget = "plugin-cartao-" + m.id;
  EstadoSecaoPlugins* pe = &e;
  if (instalado) {
    c.estado = t("instalado");
    c.acao = menuDoInstalado(e, *instalado);
    // Details, switching and removal act on the installed copy.
    c.aoTocar = [pe, m = *instalado] {
      if (pe->raiz) disparar(pe->raiz, abrirFicha(pe->raiz, m), "ficha de um plugin");
    };
  } else {
    const std::string dica = std::string(t("Instalar")) + " " + m.nome;
    GtkWidget* instalar = gtk::botaoDeIcone("list-add-symbolic", ("plugin-instalar-" + m.id).c_str(), dica.c_str());
    atk_object_set_name(gtk_widget_get_accessible(instalar), dica.c_str());
    auto acao = [pe, m] {
      if (pe->raiz) disparar(pe->raiz, instalarDaLoja(pe->raiz, m), "instalar um plugin da loja");
    };
    gtk::aoClicar(instalar, acao);
    c.acao = instalar;
    c.aoTocar = acao;
  }
  return criarCartaoPersonalizar(std::move(c));
}

std::optional<ManifestoPluginZerezi> instaladoCom(const std::vector<ManifestoPluginZerezi>& instalados,
                                                  const std::string& id) {
  for (const auto& m : instalados)
    if (m.id == id) return m;
  return std::nullopt;
}

void EstadoSecaoPlugins::repintar() {
  if (!montada()) return;
  const std::vector<ManifestoPluginZerezi> instalados = CatalogoPluginsZerezi::instance().itens();
  const std::string busca = minusculas(textoDaBusca(*this));
  const bool buscando = !busca.empty();

  trocandoAba = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(opcoes.meusPlugins ? abaMeus : abaLoja), TRUE);
  trocandoAba = false;
  gtk::definirTexto(rotuloMeus, std::string(t("Meus plugins")) + " · " + std::to_string(instalados.size()));

  gtk::esvaziar(corpo);
  auto por = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(corpo), w, FALSE, FALSE, 0); };
  if (opcoes.meusPlugins) {
    std::vector<GtkWidget*> cartoes;
    for (const auto& m : instalados)
      if (corresponde(m, busca)) cartoes.push_back(cartaoMeu(*this, m));
    if (cartoes.empty())
      por(buscando ? vazio(t("Nenhum plugin encontrado."), "")
                   : vazio(t("Nenhum plugin instalado."), t("Instale da loja ou pelo botão Adicionar.")));
    else
      por(GradePersonalizar(std::move(cartoes)));
  } else if (carregando) {
    por(carregandoLoja());
  } else if (!erro.empty()) {
    por(erroDaLoja(*this));
  } else {
    std::vector<GtkWidget*> novos, jaInstalados;
    for (const auto& item : itens) {
      if (!corresponde(item.manifesto, busca)) continue;
      const auto instalado = instaladoCom(instalados, item.manifesto.id);
      (instalado ? jaInstalados : novos).push_back(cartaoDaLoja(*this, item.manifesto, instalado));
    }
    if (novos.empty() && jaInstalados.empty())
      por(buscando ? vazio(t("Nenhum plugin encontrado."), "")
                   : vazio(t("Nenhum plugin publicado ainda."),
                           t("Você ainda pode instalar por link, no botão Adicionar.")));
    if (!novos.empty()) {
      por(TituloSecaoPersonalizar(t("Para instalar"), static_cast<int>(novos.size())));
      por(GradePersonalizar(std::move(novos)));
    }
    if (!jaInstalados.empty()) {
      por(TituloSecaoPersonalizar(t("Já instalados"), static_cast<int>(jaInstalados.size())));
      por(GradePersonalizar(std::move(jaInstalados)));
    }
    GtkWidget* nota =
        rotuloCentrado(t("Cada plugin mostra autor, versão e permissões antes de instalar, e entra desligado."),
                       "dim-label");
    gtk_widget_set_name(nota, "plugins-nota");
    gtk_widget_set_margin_top(nota, 12);
    por(nota);
  }
  gtk_widget_show_all(corpo);
}

GtkWidget* segmento(const char* nome, const char* icone, GtkWidget* rotulo, GtkWidget* grupo) {
  GtkWidget* b = grupo ? gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(grupo)) : gtk_radio_button_new(nullptr);
  gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
  gtk_widget_set_name(b, nome);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), rotulo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), dentro);
  return b;
}

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".plugins-vazio-titulo { font-weight: 600; }"
      ".plugins-vazio-dica { font-size: 12px; }"
      ".plugins-erro-titulo { font-weight: 700; }"
      // The switch drawn smaller than its usual size (about 78 %).
      "switch.plugin-chave-pequena { min-width: 36px; min-height: 18px; font-size: 0.78em; }"
      "switch.plugin-chave-pequena slider { min-width: 18px; min-height: 18px; }");
}

} // namespace secao_de_plugins

GtkWidget* SecaoPlugins(OpcoesSecaoPlugins opcoes) {
  using namespace secao_de_plugins;
  instalarEstilos();
  auto* e = new EstadoSecaoPlugins{std::move(opcoes)};
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 4);

  GtkWidget* abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(abas, "plugins-abas");
  comClasse(abas, "linked");
  gtk_widget_set_halign(abas, GTK_ALIGN_START);
  GtkWidget* rotuloLoja = gtk_label_new(t("Loja"));
  e->rotuloMeus = gtk_label_new("");
  e->abaLoja = segmento("plugins-aba-loja", "system-software-install-symbolic", rotuloLoja, nullptr);
  e->abaMeus = segmento("plugins-aba-meus", "folder-symbolic", e->rotuloMeus, e->abaLoja);
  for (GtkWidget* b : {e->abaLoja, e->abaMeus}) {
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto* e = static_cast<EstadoSecaoPlugins*>(d);
                       if (e->trocandoAba || !gtk_toggle_button_get_active(b) || !e->montada()) return;
                       const bool meus = GTK_WIDGET(b) == e->abaMeus;
                       if (e->opcoes.aoEscolherAba) e->opcoes.aoEscolherAba(meus);
                     }),
                     e);
    gtk_box_pack_start(GTK_BOX(abas), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(coluna), abas, FALSE, FALSE, 0);
  e->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_box_pack_start(GTK_BOX(coluna), e->corpo, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "plugins-lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);
  GtkWidget* miolo = Miolo(coluna, kLarguraDaLista);
  gtk_widget_set_valign(miolo, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(rolagem), miolo);

  e->raiz = rolagem;
  g_object_set_data_full(G_OBJECT(rolagem), "zerezi-secao-plugins", e,
                         [](gpointer d) { delete static_cast<EstadoSecaoPlugins*>(d); });
  g_signal_connect(rolagem, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<EstadoSecaoPlugins*>(d)->raiz = nullptr;
                   }),
                   e);
  // The pull to refresh of a touch list, from the keyboard.
  g_signal_connect(rolagem, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* k, gpointer d) -> gboolean {
                     if (k->keyval != GDK_KEY_F5) return FALSE;
                     auto* e = static_cast<EstadoSecaoPlugins*>(d);
                     e->tarefas.disparar(e->carregar(), "carregar a loja de plugins");
                     return TRUE;
                   }),
                   e);
  gtk_widget_show_all(rolagem);
  e->tarefas.disparar(e->carregar(), "carregar a loja de plugins");
  return rolagem;
}

void repintarSecaoPlugins(GtkWidget* secao, bool meusPlugins) {
  using namespace secao_de_plugins;
  EstadoSecaoPlugins* e = secao ? estadoDe(secao) : nullptr;
  if (!e) return;
  e->opcoes.meusPlugins = meusPlugins;
  e->repintar();
}

} // namespace zerezi
