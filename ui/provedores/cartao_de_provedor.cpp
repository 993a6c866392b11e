#include "ui/provedores/cartao_de_provedor.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "base/tipos_gio.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/entorno/marca_provedor.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/marca_do_provedor.hpp"
#include "ui/provedores/bloco_de_versao.hpp"
#include "ui/provedores/estado_do_provedor.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {

namespace {

using namespace cartao_provedor;

struct Cartao {
  AppState& estado;
  ProviderProfile perfil;
  std::function<void()> aoConfigurar;
  bool atualizando = false;
  std::optional<std::string> erro;
  // False once the card is destroyed; it may outlive that while referenced.
  bool mostrado = true;

  GtkWidget* raiz = nullptr;
  GtkWidget* lugarDaMarca = nullptr;
  std::string marcaAtual;
  GtkWidget* titulo = nullptr;
  GtkWidget* estadoPill = nullptr;
  GtkWidget* emUso = nullptr;
  GtkWidget* resumo = nullptr;
  GtkWidget* chips = nullptr;
  GtkWidget* rotuloErro = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* iconeAtualizar = nullptr;
  GtkWidget* girando = nullptr;
  base::Ouvivel::Id ouvinte = 0;

  Cartao(AppState& e, ProviderProfile p) : estado(e), perfil(std::move(p)) {}
};

GtkWidget* rotulo(const std::string& texto, const char* nome, const char* classe = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

void definirTexto(GtkWidget* l, const std::string& texto) {
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(l)), texto.c_str()) != 0) gtk_label_set_text(GTK_LABEL(l), texto.c_str());
}

std::string modeloDaMarca(const ProviderProfile& p) {
  if (!p.model.empty()) return p.model;
  return p.models.empty() ? std::string() : p.models.front();
}

GtkWidget* pilula(const char* icone, const std::string& texto, const char* nome) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(caixa, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "pilula");
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  g_object_set_data(G_OBJECT(caixa), "zerezi-icone", imagem);
  gtk_box_pack_start(GTK_BOX(caixa), imagem, FALSE, FALSE, 0);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, (std::string(nome) + "-texto").c_str());
  g_object_set_data(G_OBJECT(caixa), "zerezi-texto", l);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* textoDaPilula(GtkWidget* p) { return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(p), "zerezi-texto")); }

void mostrar(Cartao* c) {
  auto& s = c->estado;
  for (const auto& p : provedoresEMotores(s).providers) {
    if (p.id() == c->perfil.id()) {
      c->perfil = p;
      break;
    }
  }
  const ProviderProfile& p = c->perfil;
  const bool daCasa = projetosRemotos(s).ehDaCasa(p);

  const std::string modelo = modeloDaMarca(p);
  const std::string marca(nomeDaMarca(marcaProvedorDaResposta(modelo, &p)));
  if (marca != c->marcaAtual) {
    if (GtkWidget* antiga = gtk_bin_get_child(GTK_BIN(c->lugarDaMarca))) gtk_widget_destroy(antiga);
    GtkWidget* m = MarcaDoProvedor(modelo, &p, 32);
    gtk_container_add(GTK_CONTAINER(c->lugarDaMarca), m);
    gtk_widget_show(m);
    c->marcaAtual = marca;
  }
  definirTexto(c->titulo, daCasa ? std::string("Zerezi") : p.name);

  const EstadoDoProvedor estado = estadoDoProvedor(p, daCasa);
  definirTexto(textoDaPilula(c->estadoPill), rotuloDoEstadoDoProvedor(estado));
  estiloLocal(c->estadoPill, estiloDePilula(corCss(0xFF000000u | corDoEstado(estado))));
  if (GtkWidget* icone = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(c->estadoPill), "zerezi-icone")))
    gtk_image_set_from_icon_name(GTK_IMAGE(icone), std::string(iconeDoEstado(estado)).c_str(), GTK_ICON_SIZE_MENU);
  const ProviderProfile* ativo = provedoresEMotores(s).activeProvider();
  gtk_widget_set_visible(c->emUso, ativo && ativo->id() == p.id());

  // Without an open conversation the blank chat's mode counts (a project may be open).
  const bool modoCodigo = projetosDasConversas(s).modoCodigoDe(nucleo(s).current ? &*nucleo(s).current : nullptr);
  const auto ativos = ModelosDaConversa::motoresDoModo(p.temFiltroDeModelos() ? p.modelosParaMostrar() : p.models,
                                              {.daCasa = daCasa, .modoCodigo = modoCodigo});
  definirTexto(c->resumo, resumoDosModelos(p, ativos.size()));

  gtk_container_foreach(GTK_CONTAINER(c->chips), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  const ChipsDoCartao chips = chipsDoCartao(ativos, p.model);
  for (std::size_t i = 0; i < chips.modelos.size(); ++i) {
    const bool padrao = i == 0 && chips.primeiroEhPadrao;
    GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_name(chip, padrao ? "provedor-chip-padrao" : "provedor-chip");
    gtk_style_context_add_class(gtk_widget_get_style_context(chip), padrao ? "chip-padrao" : "chip");
    estiloLocal(chip, padrao ? "color: @theme_selected_bg_color; border: 1px solid @theme_selected_bg_color; border-radius: 8px; padding: 2px 8px;"
                       : "border: 1px solid alpha(currentColor, 0.2); border-radius: 8px; padding: 2px 8px;");
    if (padrao)
      gtk_box_pack_start(GTK_BOX(chip), gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU),
                         FALSE, FALSE, 0);
    GtkWidget* l = gtk_label_new(motorDeTurnos(s).rotuloDoModelo(chips.modelos[i], p.presetId.value_or("")).c_str());
    gtk_widget_set_name(l, "provedor-chip-texto");
    gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(chip), l, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(c->chips), chip);
  }
  if (chips.alem > 0)
    gtk_container_add(GTK_CONTAINER(c->chips), rotulo("+" + std::to_string(chips.alem), "provedor-chips-alem"));
  gtk_widget_show_all(c->chips);

  gtk_widget_set_visible(c->rotuloErro, c->erro.has_value());
  if (c->erro) definirTexto(c->rotuloErro, *c->erro);
  gtk_widget_set_sensitive(c->atualizar, !c->atualizando);
  gtk_widget_set_visible(c->iconeAtualizar, !c->atualizando);
  gtk_widget_set_visible(c->girando, c->atualizando);
  if (c->atualizando) {
    gtk_spinner_start(GTK_SPINNER(c->girando));
  } else {
    gtk_spinner_stop(GTK_SPINNER(c->girando));
  }
}

// The refresh is not tied to the card: the list it saves outlives it.
base::Tarefa<void> atualizarModelos(std::weak_ptr<Cartao> fraco, AppState& s) {
  auto c = fraco.lock();
  if (!c || !c->mostrado || c->atualizando) co_return;
  c->atualizando = true;
  c->erro.reset();
  mostrar(c.get());
  const std::string id = c->perfil.id();
  ProviderProfile foraDaLista = c->perfil;
  c.reset();

  ProviderProfile* alvo = &foraDaLista;
  for (auto& p : provedoresEMotores(s).providers)
    if (p.id() == id) alvo = &p;
  std::optional<std::string> falha;
  try {
    auto busca = provedoresEMotores(s).fetchModels(alvo);
    co_await std::move(busca);
  } catch (...) {
    falha = base::semPrefixoDeExcecao(textoDaFalha(std::current_exception()));
  }
  c = fraco.lock();
  if (!c || !c->mostrado) co_return;
  if (falha) c->erro = falha;
  c->atualizando = false;
  mostrar(c.get());
}

} // namespace

GtkWidget* CartaoDeProvedor(AppState& estado, const ProviderProfile& perfil, std::function<void()> aoConfigurar,
                            const std::string& chave) {
  auto c = std::make_shared<Cartao>(estado, perfil);
  c->aoConfigurar = std::move(aoConfigurar);
  const std::string id = perfil.id();

  GtkWidget* raiz = gtk_event_box_new();
  c->raiz = raiz;
  gtk_widget_set_name(raiz, chave.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(raiz), "cartao-provedor");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  estiloLocal(coluna, "border: 1px solid alpha(currentColor, 0.15); border-radius: 12px;");
  gtk_container_add(GTK_CONTAINER(raiz), coluna);

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  c->lugarDaMarca = gtk_event_box_new();
  gtk_widget_set_valign(c->lugarDaMarca, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(cabeca), c->lugarDaMarca, FALSE, FALSE, 0);
  GtkWidget* nomes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  c->titulo = rotulo("", "provedor-titulo", "titulo");
  gtk_label_set_ellipsize(GTK_LABEL(c->titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(c->titulo), TRUE);
  gtk_box_pack_start(GTK_BOX(nomes), c->titulo, FALSE, FALSE, 0);
  GtkWidget* pilulas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  c->estadoPill = pilula("emblem-ok-symbolic", "", "provedor-estado");
  c->emUso = pilula("radio-checked-symbolic", t("em uso"), "provedor-em-uso");
  estiloLocal(c->emUso, estiloDePilula(kCorPrimaria));
  gtk_box_pack_start(GTK_BOX(pilulas), c->estadoPill, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pilulas), c->emUso, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(nomes), pilulas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), nomes, TRUE, TRUE, 0);
  if (c->aoConfigurar)
    gtk_box_pack_end(GTK_BOX(cabeca), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);

  c->resumo = rotulo("", "provedor-resumo", "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), c->resumo, FALSE, FALSE, 0);
  c->chips = gtk_flow_box_new();
  gtk_widget_set_name(c->chips, "provedor-chips");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(c->chips), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(c->chips), 5);
  gtk_box_pack_start(GTK_BOX(coluna), c->chips, FALSE, FALSE, 0);

  if (perfil.usaContaOficial() && !projetosRemotos(estado).ehDaCasa(perfil))
    gtk_box_pack_start(GTK_BOX(coluna), BlocoDeVersaoDoProvedor(perfil.runtimeId, true), FALSE, FALSE, 0);

  c->rotuloErro = rotulo("", "provedor-erro", "error");
  estiloLocal(c->rotuloErro, "color: @error_color;");
  gtk_label_set_line_wrap(GTK_LABEL(c->rotuloErro), TRUE);
  gtk_label_set_lines(GTK_LABEL(c->rotuloErro), 2);
  gtk_label_set_ellipsize(GTK_LABEL(c->rotuloErro), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(coluna), c->rotuloErro, FALSE, FALSE, 0);

  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  std::weak_ptr<Cartao> fraco = c;
  if (c->aoConfigurar) {
    GtkWidget* configurar = gtk_button_new_with_label(t("Configurar"));
    gtk_button_set_image(GTK_BUTTON(configurar),
                         gtk_image_new_from_icon_name("preferences-system-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(configurar), TRUE);
    gtk_widget_set_name(configurar, ("provedor-configurar-" + id).c_str());
    g_signal_connect(configurar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       if (auto f = static_cast<Cartao*>(d)->aoConfigurar) f();
                     }),
                     c.get());
    gtk_box_pack_start(GTK_BOX(acoes), configurar, FALSE, FALSE, 0);
  }
  c->atualizar = gtk_button_new();
  gtk_widget_set_name(c->atualizar, ("provedor-atualizar-" + id).c_str());
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  c->iconeAtualizar = gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_BUTTON);
  c->girando = gtk_spinner_new();
  gtk_widget_set_name(c->girando, "provedor-atualizando");
  gtk_box_pack_start(GTK_BOX(conteudo), c->iconeAtualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), c->girando, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), gtk_label_new(t("Atualizar modelos")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(c->atualizar), conteudo);
  gtk_box_pack_start(GTK_BOX(acoes), c->atualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), acoes, FALSE, FALSE, 0);

  // Shown or hidden by the card's state only.
  gtk_widget_show_all(c->emUso);
  for (GtkWidget* w : {c->emUso, c->rotuloErro, c->iconeAtualizar, c->girando}) gtk_widget_set_no_show_all(w, TRUE);
  auto* dono = new std::shared_ptr<Cartao>(c);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-cartao", dono,
                         [](gpointer p) { delete static_cast<std::shared_ptr<Cartao>*>(p); });
  g_signal_connect(c->atualizar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto& dono = *static_cast<std::shared_ptr<Cartao>*>(d);
                     base::disparar(atualizarModelos(dono, dono->estado), "atualizar os modelos do provedor");
                   }),
                   dono);
  g_signal_connect(raiz, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer d) -> gboolean {
                     auto* c = static_cast<Cartao*>(d);
                     if (e->button != 1 || !c->aoConfigurar) return FALSE;
                     c->aoConfigurar();
                     return TRUE;
                   }),
                   c.get());
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<Cartao*>(d);
                     c->mostrado = false;
                     if (c->ouvinte) nucleo(c->estado).removerOuvinte(c->ouvinte);
                     c->ouvinte = 0;
                   }),
                   c.get());
  Cartao* bruto = c.get();
  c->ouvinte = nucleo(estado).adicionarOuvinte([bruto] { mostrar(bruto); });
  gtk_widget_show_all(raiz);
  mostrar(bruto);
  return raiz;
}

} // namespace zerezi
