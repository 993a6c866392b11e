#include <gtk/gtk.h>

#include <atk/atk.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ia_local/catalogo.hpp"
#include "ia_local/hub_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/veredito.hpp"
#include "ia_local/vitrine.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/catalogo_aba.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

namespace buscahf {

using Fraco = std::weak_ptr<EstadoDaPaginaIaLocal>;

std::string& hubDosTestes() {
  static std::string h;
  return h;
}

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss("entry.ia-local-busca-campo { border-radius: 12px; }\n"
                           ".ia-local-busca-erro { color: @error_color; }\n"
                           ".ia-local-busca-linha { border-radius: 12px; padding: 8px 4px; }\n"
                           ".ia-local-busca-nome { font-weight: bold; font-size: 13.5px; }\n"
                           ".ia-local-busca-meta { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }\n"
                           ".ia-local-busca-livre { color: #16A34A; }\n"
                           ".ia-local-busca-restrita { color: #B45309; }\n"
                           ".ia-local-folha-id { font-weight: bold; font-size: 17px; }\n"
                           ".ia-local-folha-mudo { color: alpha(@theme_fg_color, 0.65); }\n"
                           ".ia-local-folha-erro { color: @error_color; }\n"
                           ".ia-local-folha-marca { font-size: 18px; }\n"
                           ".ia-local-folha-sub { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }\n");
}

void classe(GtkWidget* w, const char* nome) { gtk_style_context_add_class(gtk_widget_get_style_context(w), nome); }

GtkWidget* rotulo(const std::string& texto, const char* cls, bool reticencias = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (reticencias) {
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  } else {
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  }
  if (cls) classe(l, cls);
  return l;
}

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

base::Tarefa<void> buscar(Fraco fraco);
base::Tarefa<void> abrirRepositorio(Fraco fraco, std::string id);

// The field lives as long as the page: each repaint moves it into the new
// card, with its text, its cursor and, when it had it, the focus.
struct Campo {
  static void aoMostrar(GtkWidget* campo, gpointer) {
    const int posicao = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(campo), "ia-local-posicao"));
    g_signal_handlers_disconnect_by_func(campo, reinterpret_cast<gpointer>(&Campo::aoMostrar), nullptr);
    gtk_widget_grab_focus(campo);
    gtk_editable_select_region(GTK_EDITABLE(campo), posicao, posicao);
    gtk_editable_set_position(GTK_EDITABLE(campo), posicao);
  }

  static GtkWidget* criar(EstadoDaPaginaIaLocal& p) {
    GtkWidget* e = gtk_entry_new();
    gtk_widget_set_name(e, "ia-local-busca-campo");
    classe(e, "ia-local-busca-campo");
    gtk_entry_set_placeholder_text(GTK_ENTRY(e), t("Ex.: qwen, mistral, gemma, phi"));
    gtk_entry_set_icon_from_icon_name(GTK_ENTRY(e), GTK_ENTRY_ICON_PRIMARY, "system-search-symbolic");
    gtk_widget_set_hexpand(e, TRUE);
    atk_object_set_name(gtk_widget_get_accessible(e), t("Buscar no Hugging Face"));
    g_object_ref_sink(e);
    auto* f = new Fraco(p.weak_from_this());
    g_signal_connect_data(
        e, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
          base::disparar(buscar(*static_cast<Fraco*>(d)), "ia-local: buscar no hub");
        }),
        f, +[](gpointer d, GClosure*) { delete static_cast<Fraco*>(d); }, GConnectFlags(0));
    // Whatever destroys it, the page forgets it and a new one is made.
    auto* f2 = new Fraco(p.weak_from_this());
    g_signal_connect_data(
        e, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer d) {
          if (auto q = static_cast<Fraco*>(d)->lock())
            if (q->busca == w) q->busca = nullptr;
        }),
        f2, +[](gpointer d, GClosure*) { delete static_cast<Fraco*>(d); }, GConnectFlags(0));
    // The page's root going releases the reference the page kept.
    if (p.raiz)
      g_signal_connect_object(p.raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer campo) {
                                gtk_widget_destroy(GTK_WIDGET(campo));
                                g_object_unref(campo);
                              }),
                              e, GConnectFlags(0));
    return e;
  }

  // Out of its box, keeping where the cursor was when it had the focus.
  static void soltar(GtkWidget* e) {
    GtkWidget* pai = gtk_widget_get_parent(e);
    if (!pai) return;
    if (gtk_widget_is_focus(e)) {
      g_object_set_data(G_OBJECT(e), "ia-local-posicao", GINT_TO_POINTER(gtk_editable_get_position(GTK_EDITABLE(e))));
      g_signal_handlers_disconnect_by_func(e, reinterpret_cast<gpointer>(&Campo::aoMostrar), nullptr);
      g_signal_connect(e, "map", G_CALLBACK(&Campo::aoMostrar), nullptr);
    }
    gtk_container_remove(GTK_CONTAINER(pai), e);
  }

  // Takes the field out of the card being replaced, ready for the new one.
  static GtkWidget* levar(EstadoDaPaginaIaLocal& p) {
    if (!p.busca) p.busca = criar(p);
    soltar(p.busca);
    return p.busca;
  }

  // The box holding it may go before the new card is made: it lets the
  // field go first, so the field is never destroyed with it.
  static void guardarAoDestruir(GtkWidget* caixa, GtkWidget* e) {
    g_signal_connect_object(caixa, "destroy", G_CALLBACK(+[](GtkWidget* velha, gpointer campo) {
                              if (gtk_widget_get_parent(GTK_WIDGET(campo)) == velha) soltar(GTK_WIDGET(campo));
                            }),
                            e, GConnectFlags(0));
  }
};

std::string logoDaLinha(EstadoDaPaginaIaLocal& p, const ResultadoDaBusca& r);

GtkWidget* linhaDaBusca(EstadoDaPaginaIaLocal& p, const ResultadoDaBusca& r) {
  const std::string autor = r.autor();
  const std::string nome = r.nome();
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, ("ia-local-resultado-" + r.id).c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  classe(b, "ia-local-busca-linha");
  atk_object_set_name(gtk_widget_get_accessible(b), r.id.c_str());

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  const std::string familia = familiaPeloNome(nome);
  gtk_box_pack_start(GTK_BOX(linha), LogoDoModelo(autor, logoDaLinha(p, r), corDaFamilia(p, familia), 36), FALSE,
                     FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(nome, "ia-local-busca-nome", true), FALSE, FALSE, 0);
  GtkWidget* meta = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_pack_start(GTK_BOX(meta), rotulo(autor, "ia-local-busca-meta", true), FALSE, FALSE, 0);
  auto numero = [&](const char* icone, std::int64_t n) {
    GtkWidget* par = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(img), 12);
    classe(img, "ia-local-busca-meta");
    gtk_box_pack_start(GTK_BOX(par), img, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(par), rotulo(numeroCurto(n, Idioma::atual()), "ia-local-busca-meta"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(meta), par, FALSE, FALSE, 0);
  };
  numero("folder-download-symbolic", r.downloads);
  numero("emblem-favorite-symbolic", r.likes);
  if (!r.licenca.empty()) {
    GtkWidget* l = rotulo(r.licenca, "ia-local-busca-meta", true);
    classe(l, catalogo::licencaPermissiva(r.licenca) ? "ia-local-busca-livre" : "ia-local-busca-restrita");
    gtk_box_pack_start(GTK_BOX(meta), l, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), meta, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE,
                   0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  gtk::aoClicar(b, [fraco = p.weak_from_this(), id = r.id] {
    base::disparar(abrirRepositorio(fraco, id), "ia-local: abrir repositório do hub");
  });
  return b;
}

base::Tarefa<void> buscar(Fraco fraco) {
  auto p = fraco.lock();
  if (!p || !p->mostrada() || !p->busca) co_return;
  const std::string texto = gtk::textoDoCampo(p->busca);
  EstadoDaPaginaIaLocal* bruto = p.get();
  p->atualizarPainel([bruto] {
    bruto->buscando = true;
    bruto->erroDaBusca.clear();
  });
  p.reset();
  CatalogoIaLocal cliente = clienteDoHub();
  std::optional<std::vector<ResultadoDaBusca>> achados;
  try {
    auto pedido = cliente.buscarNoHuggingFace(texto);
    achados = co_await std::move(pedido);
  } catch (const std::exception&) {
    achados.reset();
  }
  p = fraco.lock();
  if (!p || !p->mostrada()) co_return;
  bruto = p.get();
  p->atualizarPainel([bruto, &achados] {
    if (achados)
      bruto->resultados = std::move(*achados);
    else
      bruto->erroDaBusca = catalogo::textoSemRespostaDoHub();
    bruto->buscando = false;
  });
}

// One row per variant; the dialog answers with the variant's position.
GtkWidget* folhaDoRepositorio(GtkWidget* dialogo, const RepositorioHf& repo, IaLocal& ia) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_set(caixa, "margin", 16, nullptr);
  GtkWidget* id = rotulo(repo.id, "ia-local-folha-id", true);
  gtk_label_set_selectable(GTK_LABEL(id), TRUE);
  gtk_widget_set_can_focus(id, FALSE);
  gtk_box_pack_start(GTK_BOX(caixa), id, FALSE, FALSE, 0);
  GtkWidget* lic = rotulo(std::string(t("Licença")) + ": " + (repo.licenca.empty() ? t("não informada") : repo.licenca),
                          "ia-local-folha-mudo");
  gtk_widget_set_name(lic, "ia-local-repositorio-licenca");
  gtk_widget_set_margin_top(lic, 4);
  gtk_box_pack_start(GTK_BOX(caixa), lic, FALSE, FALSE, 0);
  if (repo.restrito) {
    GtkWidget* l = rotulo(t("Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro."),
                          "ia-local-folha-erro");
    gtk_widget_set_name(l, "ia-local-repositorio-restrito");
    gtk_widget_set_margin_top(l, 10);
    gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  }
  if (repo.opcoes.empty()) {
    GtkWidget* l = rotulo(t("Este repositório não tem arquivos GGUF."), "ia-local-folha-mudo");
    gtk_widget_set_name(l, "ia-local-repositorio-vazio");
    gtk_widget_set_margin_top(l, 10);
    gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  }
  for (std::size_t i = 0; i < repo.opcoes.size(); ++i) {
    const OpcaoDoRepositorio& o = repo.opcoes[i];
    const ModeloParaBaixar m = repo.paraBaixar(o);
    const std::optional<Veredito> v = ia.veredito(catalogo::especificacao(m));
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_name(linha, ("ia-local-opcao-" + o.rotulo).c_str());
    gtk_widget_set_margin_top(linha, 10);
    const char* marca = !v ? "•" : v->selo == Selo::liso ? "🟢" : v->selo == Selo::lento ? "🟡" : "🔴";
    GtkWidget* mk = rotulo(marca, "ia-local-folha-marca");
    gtk_widget_set_name(mk, ("ia-local-opcao-marca-" + o.rotulo).c_str());
    gtk_box_pack_start(GTK_BOX(linha), mk, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(textos), rotulo(o.rotulo, nullptr, true), FALSE, FALSE, 0);
    std::string sub = gb(o.tamanho()) + " GB";
    if (o.arquivos.size() >= 2) sub += " · " + std::to_string(o.arquivos.size()) + " " + t("partes");
    if (v) sub += " · " + v->rotulo();
    GtkWidget* sl = rotulo(sub, "ia-local-folha-sub", true);
    gtk_widget_set_name(sl, ("ia-local-opcao-detalhe-" + o.rotulo).c_str());
    gtk_box_pack_start(GTK_BOX(textos), sl, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    GtkWidget* baixar = gtk_button_new_with_label(t("Baixar"));
    gtk_widget_set_name(baixar, ("ia-local-baixar-opcao-" + o.rotulo).c_str());
    gtk_widget_set_valign(baixar, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(baixar, !repo.restrito && !(v && v->selo == Selo::naoCabe));
    const int resposta = static_cast<int>(i);
    gtk::aoClicar(baixar, [dialogo, resposta] { gtk_dialog_response(GTK_DIALOG(dialogo), resposta); });
    gtk_box_pack_end(GTK_BOX(linha), baixar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  }
  return caixa;
}

// A modal window just under the tapped row, kept inside the page's window.
base::Tarefa<std::optional<ModeloParaBaixar>> escolherNoRepositorio(IaLocal& ia, RepositorioHf repo, GtkWidget* ancora) {
  if (!ancora || !gtk_widget_get_mapped(ancora)) co_return std::nullopt;
  GtkWidget* topo = gtk_widget_get_toplevel(ancora);
  if (!GTK_IS_WINDOW(topo)) co_return std::nullopt;
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(ancora, topo, 0, 0, &x, &y);
  const ColocacaoDaFolha c = colocacaoDaFolha(gtk_widget_get_allocated_width(topo), gtk_widget_get_allocated_height(topo),
                                              x, y, gtk_widget_get_allocated_height(ancora));

  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "ia-local-repositorio-popover");
  gtk_window_set_title(GTK_WINDOW(d), repo.id.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(d), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_widget_set_size_request(d, c.largura, -1);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(
      GTK_SCROLLED_WINDOW(rolagem), std::min(c.altura, static_cast<int>(gtk_widget_get_allocated_height(topo) * 0.8)));
  gtk_container_add(GTK_CONTAINER(rolagem), folhaDoRepositorio(d, repo, ia));
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), rolagem, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "ia-local-repositorio-fechar");
  if (GdkWindow* gw = gtk_widget_get_window(topo)) {
    int ox = 0, oy = 0;
    gdk_window_get_origin(gw, &ox, &oy);
    gtk_window_move(GTK_WINDOW(d), ox + c.esquerda, oy + c.topo);
  }
  gtk_widget_show_all(d);

  gtk::RespostaDoDialogo resposta(d);
  const int r = co_await resposta;
  if (r < 0 || static_cast<std::size_t>(r) >= repo.opcoes.size()) co_return std::nullopt;
  co_return repo.paraBaixar(repo.opcoes[static_cast<std::size_t>(r)]);
}

base::Tarefa<void> abrirRepositorio(Fraco fraco, std::string id) {
  CatalogoIaLocal cliente = clienteDoHub();
  std::optional<RepositorioHf> repo;
  try {
    auto pedido = cliente.abrirRepositorio(id);
    repo = co_await std::move(pedido);
  } catch (const std::exception&) {
    repo.reset();
  }
  auto p = fraco.lock();
  if (!p || !p->mostrada()) co_return;
  if (!repo) {
    p->aviso(catalogo::textoSemRespostaDoHub());
    co_return;
  }
  // The row tapped may have been rebuilt by a repaint meanwhile (a download's
  // progress repaints several times a second): its successor, found by its
  // key, is the anchor; with none on screen nothing opens.
  GtkWidget* ancora = nullptr;
  if (p->raiz) {
    std::vector<GtkWidget*> pilha{p->raiz};
    const std::string chave = "ia-local-resultado-" + id;
    while (!pilha.empty() && !ancora) {
      GtkWidget* x = pilha.back();
      pilha.pop_back();
      if (chave == gtk_widget_get_name(x) && gtk_widget_get_mapped(x)) ancora = x;
      if (GTK_IS_CONTAINER(x)) {
        GList* filhos = gtk_container_get_children(GTK_CONTAINER(x));
        for (GList* l = filhos; l; l = l->next) pilha.push_back(static_cast<GtkWidget*>(l->data));
        g_list_free(filhos);
      }
    }
  }
  if (!ancora) co_return;
  IaLocal& ia = p->ia;
  p.reset();
  auto escolha = escolherNoRepositorio(ia, std::move(*repo), ancora);
  std::optional<ModeloParaBaixar> modelo = co_await std::move(escolha);
  if (!modelo) co_return;
  auto pedido = pedirLicencaEBaixarEsperando(fraco, std::move(*modelo));
  co_await std::move(pedido);
}

} // namespace buscahf

CatalogoIaLocal clienteDoHub() {
  CatalogoIaLocal c;
  if (!buscahf::hubDosTestes().empty()) c.hub = buscahf::hubDosTestes();
  return c;
}

void definirHubDaBusca(std::string hub) { buscahf::hubDosTestes() = std::move(hub); }

ColocacaoDaFolha colocacaoDaFolha(int sw, int sh, int x, int y, int h) {
  ColocacaoDaFolha c;
  c.largura = std::clamp(sw - 32, 0, 620);
  c.altura = std::clamp(sh - 48, 0, 560);
  c.esquerda = std::max(16, std::min(x, sw - c.largura - 16));
  c.topo = std::max(16, std::min(y + h, sh - c.altura - 16));
  return c;
}

namespace buscahf {

std::string logoDaLinha(EstadoDaPaginaIaLocal& p, const ResultadoDaBusca& r) {
  std::string logo;
  if (auto it = p.ia.logos.find(minusculas(r.autor())); it != p.ia.logos.end()) logo = it->second;
  if (logo.empty()) logo = p.ia.logoDe(familiaPeloNome(r.nome()));
  return logo;
}

// Everything the search card shows; the field itself is named by its
// address, so a new field builds a new card.
std::string assinaturaDaBusca(EstadoDaPaginaIaLocal& p) {
  std::string s;
  auto campo = [&s](const std::string& x) {
    s += x;
    s += '\x1f';
  };
  campo(Idioma::atual());
  campo(std::to_string(reinterpret_cast<std::uintptr_t>(p.busca)));
  campo(std::to_string(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(p.busca), "ia-local-cartao-desfeito"))));
  campo(p.buscando ? "buscando" : "-");
  campo(p.erroDaBusca);
  campo(p.resultados ? std::to_string(p.resultados->size()) : "-");
  if (p.resultados)
    for (const auto& r : *p.resultados) {
      const auto cor = corDaFamilia(p, familiaPeloNome(r.nome()));
      campo(r.id + "|" + std::to_string(r.downloads) + "|" + std::to_string(r.likes) + "|" + r.licenca + "|" +
            logoDaLinha(p, r) + "|" + (cor ? std::to_string(*cor) : "-"));
    }
  return s;
}

GtkWidget* construirCartaoDaBusca(EstadoDaPaginaIaLocal& p) {
  buscahf::instalarEstilos();
  std::vector<GtkWidget*> filhos;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* campo = buscahf::Campo::levar(p);
  gtk_box_pack_start(GTK_BOX(linha), campo, TRUE, TRUE, 0);
  buscahf::Campo::guardarAoDestruir(linha, campo);
  if (p.buscando) {
    GtkWidget* roda = gtk_spinner_new();
    gtk_widget_set_name(roda, "ia-local-buscando");
    gtk_widget_set_size_request(roda, 16, 16);
    gtk_widget_set_valign(roda, GTK_ALIGN_CENTER);
    gtk_spinner_start(GTK_SPINNER(roda));
    gtk_box_pack_start(GTK_BOX(linha), roda, FALSE, FALSE, 6);
  } else {
    GtkWidget* b = gtk::botaoDeIcone("go-next-symbolic", "ia-local-buscar", t("Buscar"));
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, [fraco = p.weak_from_this()] {
      base::disparar(buscahf::buscar(fraco), "ia-local: buscar no hub");
    });
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  filhos.push_back(linha);
  if (!p.erroDaBusca.empty()) {
    GtkWidget* e = buscahf::rotulo(p.erroDaBusca, "ia-local-busca-erro");
    gtk_widget_set_name(e, "ia-local-busca-erro");
    filhos.push_back(e);
  }
  if (p.resultados && p.resultados->empty()) {
    GtkWidget* l = buscahf::rotulo(t("Nada encontrado com esse nome."), "ia-local-busca-meta");
    gtk_widget_set_name(l, "ia-local-busca-nada");
    filhos.push_back(l);
  } else if (p.resultados) {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(lista, "ia-local-resultados");
    for (const auto& r : *p.resultados)
      gtk_box_pack_start(GTK_BOX(lista), buscahf::linhaDaBusca(p, r), FALSE, FALSE, 0);
    filhos.push_back(lista);
  }
  for (GtkWidget* f : filhos) gtk_widget_show_all(f);
  return CartaoLocal({.icone = "system-search-symbolic",
                      .titulo = t("Buscar no Hugging Face"),
                      .subtitulo = t("Qualquer modelo GGUF público. Fora do catálogo, confira a licença antes de usar."),
                      .filhos = std::move(filhos),
                      .chave = "ia-local-busca"});
}

// The kept card lives in a grid remade at each repaint: a grid that goes
// with the card still inside (the tab left) destroys it, and the count of
// such losses on the field makes the next repaint build the card again.
void contarCartaoDesfeito(GtkWidget* cartao, gpointer campo) {
  if (g_object_get_data(G_OBJECT(campo), "ia-local-cartao-atual") != cartao) return;
  g_object_set_data(G_OBJECT(campo), "ia-local-cartao-atual", nullptr);
  const guint n = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(campo), "ia-local-cartao-desfeito"));
  g_object_set_data(G_OBJECT(campo), "ia-local-cartao-desfeito", GUINT_TO_POINTER(n + 1));
}

} // namespace buscahf

std::string assinaturaDaBuscaHf(EstadoDaPaginaIaLocal& p) {
  if (!p.busca) p.busca = buscahf::Campo::criar(p);
  return buscahf::assinaturaDaBusca(p);
}

GtkWidget* cartaoDaBuscaHf(EstadoDaPaginaIaLocal& p) {
  if (!p.busca) p.busca = buscahf::Campo::criar(p);
  GtkWidget* c = p.guardada("ia-local-busca", buscahf::assinaturaDaBusca(p), [&p] {
    GtkWidget* novo = buscahf::construirCartaoDaBusca(p);
    g_object_set_data(G_OBJECT(p.busca), "ia-local-cartao-atual", novo);
    g_signal_connect_object(novo, "destroy", G_CALLBACK(&buscahf::contarCartaoDesfeito), p.busca, GConnectFlags(0));
    return novo;
  });
  // Kept: out of the grid being replaced, the field keeping its focus and cursor.
  if (GtkWidget* pai = c ? gtk_widget_get_parent(c) : nullptr) {
    if (p.busca && gtk_widget_is_focus(p.busca)) {
      g_object_set_data(G_OBJECT(p.busca), "ia-local-posicao",
                        GINT_TO_POINTER(gtk_editable_get_position(GTK_EDITABLE(p.busca))));
      g_signal_handlers_disconnect_by_func(p.busca, reinterpret_cast<gpointer>(&buscahf::Campo::aoMostrar), nullptr);
      g_signal_connect(p.busca, "map", G_CALLBACK(&buscahf::Campo::aoMostrar), nullptr);
    }
    gtk_container_remove(GTK_CONTAINER(pai), c);
  }
  return c;
}

} // namespace zerezi
