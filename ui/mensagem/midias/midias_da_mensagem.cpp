#include "ui/mensagem/midias/midias_da_mensagem.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>


#include "app/estado/familias/midias_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/midias/arquivos_da_midia.hpp"
#include "app/midias/fonte_da_midia.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/midias/estilo_das_midias.hpp"
#include "ui/mensagem/midias/fonte_da_imagem.hpp"
#include "ui/mensagem/midias/image_viewer.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"

namespace zerezi {
namespace {

constexpr std::int64_t kMaiorCopia = 26'214'400;
// Two cards of the widest size still fit the message column.
constexpr int kImagensPorLinha = 2;


void avisarDasMidias(GtkWidget* w, const std::string& texto, int ms = 4000) {
  AvisoNoTopo a;
  a.texto = texto;
  a.duracao = std::chrono::milliseconds(ms);
  avisarNoTopo(w, std::move(a));
}

struct Cartao {
  explicit Cartao(AppState& e) : estado(e) {}
  AppState& estado;
  CartaoDeImagem c;
  std::string fonte;  // the source at indice, without the marker
  std::string bruta;  // the source at indice as given, for the identity keys
  bool revelado = false;
  bool salvando = false;
  bool carregado = false;
  int pedido = 0; // the latest decode: a blurred one ending after a reveal is dropped
  GtkWidget* raiz = nullptr;
  GtkWidget* toque = nullptr;
  GtkWidget* imagem = nullptr; // the box the decoded picture goes in
  GtkWidget* veu = nullptr;
  GtkWidget* pilula = nullptr;
  int largura = 240, altura = 180;
  base::EscopoDeTarefas tarefas;

  bool desfocado() const { return sensivelEm(c, c.indice) && !revelado; }
};

void mostrarImagem(Cartao* k);

base::Tarefa<void> decodificarCartao(Cartao* k, int pedido, bool desfocado) {
  const int w = desfocado ? kLadoDoDesfoque : k->largura, h = desfocado ? kLadoDoDesfoque : k->altura;
  auto carregar = carregarImagemDaFonte(&k->estado, k->fonte, w, h);
  base::ObjetoG<GdkPixbuf> p = co_await std::move(carregar);
  if (pedido != k->pedido) co_return;
  if (GtkWidget* velho = gtk_bin_get_child(GTK_BIN(k->imagem))) gtk_widget_destroy(velho);
  GtkWidget* img;
  if (!p) {
    img = gtk_image_new_from_icon_name("image-missing-symbolic", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_size_request(img, 150, 120);
  } else if (desfocado) {
    const int pw = gdk_pixbuf_get_width(p.get()), ph = gdk_pixbuf_get_height(p.get());
    const double e = std::min(double(k->largura) / pw, double(k->altura) / ph);
    GdkPixbuf* g = gdk_pixbuf_scale_simple(p.get(), std::max(96, int(pw * e)), std::max(72, int(ph * e)),
                                           GDK_INTERP_BILINEAR);
    img = gtk_image_new_from_pixbuf(g);
    g_object_unref(g);
    gtk_widget_set_name(img, ("midia-sensivel-desfocada-" + k->bruta).c_str());
  } else {
    img = gtk_image_new_from_pixbuf(p.get());
    gtk_widget_set_name(img, "imagem-do-cartao");
  }
  gtk_container_add(GTK_CONTAINER(k->imagem), img);
  gtk_widget_show(img);
}

void mostrarImagem(Cartao* k) {
  gtk_widget_set_visible(k->veu, k->desfocado());
  atk_object_set_name(gtk_widget_get_accessible(k->toque),
                      k->desfocado() ? t("Revelar conteúdo sensível") : t("Abrir imagem"));
  k->tarefas.disparar(decodificarCartao(k, ++k->pedido, k->desfocado()), "decodificar uma imagem da conversa");
}

void revelar(Cartao* k) {
  if (k->revelado) return;
  k->revelado = true;
  mostrarImagem(k);
}

PedidoDaImagem pedidoDoVisualizador(const Cartao* k) {
  PedidoDaImagem p;
  for (int i = 0; i < static_cast<int>(k->c.fontes.size()); ++i) {
    p.fontes.push_back(midias::fonteSemMarcaSensivel(k->c.fontes[i]));
    if (!p.sensiveis) p.sensiveis.emplace();
    p.sensiveis->push_back(sensivelEm(k->c, i));
  }
  p.indice = k->c.indice;
  p.mime = k->c.mime;
  if (k->revelado) p.reveladas = {k->c.indice};
  return p;
}

void tocar(Cartao* k) {
  if (k->desfocado()) {
    revelar(k);
    return;
  }
  abrirImagem(k->estado, k->raiz, pedidoDoVisualizador(k));
}

base::Tarefa<void> copiar(Cartao* k, std::string sessao, std::int64_t geracao) {
  auto atual = [k, sessao, geracao] {
    return aindaNaTela(k->raiz) && midias::sessaoDaMidia(k->estado) == sessao &&
           nucleo(k->estado).store.geracaoDaConta() == geracao;
  };
  try {
    auto obter = midias::arquivoDaFonte(k->estado, k->fonte, k->c.mime);
    midias::ArquivoDaMidia arquivo = co_await std::move(obter);
    if (!atual()) co_return;
    struct stat st {};
    if (::stat(arquivo.caminho().c_str(), &st) != 0) throw std::runtime_error("arquivo ausente");
    if (st.st_size > kMaiorCopia) co_return; // too large to copy; nothing to say
    auto ler = [c = arquivo.caminho()] { return midias::lerBytesDoArquivo(c); };
    std::vector<std::uint8_t> bytes = co_await base::emTrabalhador(std::move(ler));
    if (!atual()) co_return;
    auto enviar = copiarImagemPeloHost(std::move(bytes));
    co_await std::move(enviar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[imagem] nao copiei: %s", e.what());
    if (atual()) avisarDasMidias(k->raiz, t("Não consegui copiar a imagem"));
  }
}

struct Escolha {
  Cartao* k;
  std::string valor;
  std::string sessao;
  std::int64_t geracao;
};

void escolher(GtkMenuItem* item, gpointer) {
  auto* e = static_cast<Escolha*>(g_object_get_data(G_OBJECT(item), "escolha"));
  Cartao* k = e->k;
  // The account may have changed while the menu was open.
  if (!aindaNaTela(k->raiz) || midias::sessaoDaMidia(k->estado) != e->sessao ||
      nucleo(k->estado).store.geracaoDaConta() != e->geracao)
    return;
  const bool sensivel = sensivelEm(k->c, k->c.indice);
  if (e->valor == "abrir") {
    tocar(k);
  } else if (e->valor == "salvar" && !sensivel) {
    k->tarefas.disparar(baixarArquivo(k->estado, k->raiz, k->fonte, k->c.mime), "salvar a imagem");
  } else if (e->valor == "copiar" && !sensivel) {
    k->tarefas.disparar(copiar(k, e->sessao, e->geracao), "copiar a imagem");
  }
}

void menuDesktop(Cartao* k, const GdkEvent* evento) {
  const std::string sessao = midias::sessaoDaMidia(k->estado);
  const std::int64_t geracao = nucleo(k->estado).store.geracaoDaConta();
  const bool sensivel = sensivelEm(k->c, k->c.indice);
  GtkWidget* menu = gtk_menu_new();
  gtk_widget_set_name(menu, "menu-da-imagem");
  auto item = [&](const char* valor, const char* texto) {
    GtkWidget* i = gtk_menu_item_new_with_label(t(texto));
    gtk_widget_set_name(i, (std::string("menu-imagem-") + valor).c_str());
    g_object_set_data_full(G_OBJECT(i), "escolha", new Escolha{k, valor, sessao, geracao},
                           [](gpointer d) { delete static_cast<Escolha*>(d); });
    g_signal_connect(i, "activate", G_CALLBACK(escolher), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), i);
  };
  item("abrir", k->desfocado() ? "Revelar conteúdo sensível" : "Abrir imagem");
  if (!sensivel) {
    item("salvar", "Salvar como");
    item("copiar", "Copiar imagem");
  }
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), k->raiz, nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* m, gpointer) {
                     g_idle_add(+[](gpointer d) -> gboolean { gtk_widget_destroy(GTK_WIDGET(d)); return G_SOURCE_REMOVE; }, m);
                   }),
                   nullptr);
  if (evento) gtk_menu_popup_at_pointer(GTK_MENU(menu), evento);
  else gtk_menu_popup_at_widget(GTK_MENU(menu), k->raiz, GDK_GRAVITY_CENTER, GDK_GRAVITY_NORTH_WEST, nullptr);
}

base::Tarefa<void> salvarPrivado(Cartao* k) {
  if (!k->c.aoSalvarPrivado || k->salvando) co_return;
  k->salvando = true;
  gtk_widget_set_sensitive(k->pilula, FALSE);
  bool ok = false;
  try {
    auto s = k->c.aoSalvarPrivado();
    ok = co_await std::move(s);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    ok = false;
  }
  if (!aindaNaTela(k->raiz)) co_return;
  k->salvando = false;
  gtk_widget_set_sensitive(k->pilula, TRUE);
  avisarDasMidias(k->raiz, ok ? t("Salva só neste aparelho, na área privada do Zerezi.")
                              : t("Não consegui salvar: o link desta imagem já expirou ou a conexão caiu."));
}

GtkWidget* controleDoCanto(Cartao* k) {
  const bool sensivel = sensivelEm(k->c, k->c.indice);
  GtkWidget* b = nullptr;
  if (sensivel && k->c.aoSalvarPrivado && midias::fonteRemota(k->fonte)) {
    b = gtk_button_new_with_label(t("Salvar"));
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_widget_set_name(b, ("salvar-privado-" + k->bruta).c_str());
    adicionarClasse(b, "cartao-imagem-salvar");
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* k = static_cast<Cartao*>(d);
                       k->tarefas.disparar(salvarPrivado(k), "salvar a imagem no aparelho");
                     }),
                     k);
    k->pilula = b;
  } else if (!sensivel) {
    b = gtk_button_new_from_icon_name("document-save-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_tooltip_text(b, t("Baixar imagem"));
    atk_object_set_name(gtk_widget_get_accessible(b), t("Baixar imagem"));
    gtk_widget_set_name(b, ("baixar-imagem-" + k->bruta).c_str());
    adicionarClasse(b, "cartao-imagem-baixar");
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* k = static_cast<Cartao*>(d);
                       k->tarefas.disparar(baixarArquivo(k->estado, k->raiz, k->fonte, k->c.mime), "baixar a imagem");
                     }),
                     k);
  }
  if (!b) return nullptr;
  gtk_widget_set_halign(b, GTK_ALIGN_END);
  gtk_widget_set_valign(b, GTK_ALIGN_START);
  gtk_widget_set_margin_top(b, 6);
  gtk_widget_set_margin_end(b, 6);
  return b;
}

} // namespace

bool sensivelEm(const CartaoDeImagem& c, int i) {
  bool flag = false;
  if (c.sensiveis && i < static_cast<int>(c.sensiveis->size())) flag = (*c.sensiveis)[i];
  else if (i == c.indice) flag = c.sensivel;
  return flag || (i >= 0 && i < static_cast<int>(c.fontes.size()) && midias::fonteMarcadaComoSensivel(c.fontes[i]));
}

GtkWidget* ImagemDaConversa(AppState& estado, CartaoDeImagem cartao) {
  instalarCssDasMidias();
  auto* k = new Cartao(estado);
  k->c = std::move(cartao);
  if (k->c.fontes.empty()) k->c.fontes.push_back("");
  k->c.indice = std::clamp(k->c.indice, 0, static_cast<int>(k->c.fontes.size()) - 1);
  k->bruta = k->c.fontes[k->c.indice];
  k->fonte = midias::fonteSemMarcaSensivel(k->bruta);

  k->raiz = gtk_overlay_new();
  gtk_widget_set_name(k->raiz, "cartao-imagem");
  adicionarClasse(k->raiz, "cartao-imagem");
  g_object_set_data_full(G_OBJECT(k->raiz), "cartao", k, [](gpointer d) { delete static_cast<Cartao*>(d); });

  k->toque = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(k->toque), GTK_RELIEF_NONE);
  gtk_widget_set_name(k->toque, ("abrir-imagem-" + k->bruta).c_str());
  k->imagem = gtk_event_box_new();
  gtk_widget_set_size_request(k->imagem, 96, 72);
  GtkWidget* espera = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(espera));
  gtk_container_add(GTK_CONTAINER(k->imagem), espera);
  gtk_container_add(GTK_CONTAINER(k->toque), k->imagem);
  gtk_container_add(GTK_CONTAINER(k->raiz), k->toque);
  g_signal_connect(k->toque, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { tocar(static_cast<Cartao*>(d)); }), k);
  g_signal_connect(k->toque, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* ev, gpointer d) -> gboolean {
                     if (ev->button != GDK_BUTTON_SECONDARY) return FALSE;
                     menuDesktop(static_cast<Cartao*>(d), reinterpret_cast<GdkEvent*>(ev));
                     return TRUE;
                   }),
                   k);
  // The context-menu key and Shift+F10.
  g_signal_connect(k->toque, "popup-menu", G_CALLBACK(+[](GtkWidget*, gpointer d) -> gboolean {
                     menuDesktop(static_cast<Cartao*>(d), nullptr);
                     return TRUE;
                   }),
                   k);

  k->veu = gtk_event_box_new();
  adicionarClasse(k->veu, "cartao-imagem-veu");
  GtkWidget* ver = gtk_button_new_with_label(t("Ver conteúdo sensível"));
  gtk_button_set_image(GTK_BUTTON(ver), gtk_image_new_from_icon_name("view-reveal-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(ver), TRUE);
  gtk_widget_set_name(ver, ("revelar-imagem-" + k->bruta).c_str());
  gtk_widget_set_halign(ver, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(ver, GTK_ALIGN_CENTER);
  g_signal_connect(ver, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { revelar(static_cast<Cartao*>(d)); }), k);
  gtk_container_add(GTK_CONTAINER(k->veu), ver);
  gtk_overlay_add_overlay(GTK_OVERLAY(k->raiz), k->veu);
  gtk_widget_set_no_show_all(k->veu, TRUE);
  gtk_widget_show(ver);
  if (GtkWidget* canto = controleDoCanto(k)) gtk_overlay_add_overlay(GTK_OVERLAY(k->raiz), canto);
  gtk_widget_show_all(k->raiz);
  gtk_widget_set_visible(k->veu, k->desfocado());
  // Decoded once on screen, at the size the window allows.
  g_signal_connect(k->raiz, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* k = static_cast<Cartao*>(g_object_get_data(G_OBJECT(w), "cartao"));
                     if (!k || k->carregado) return;
                     k->carregado = true;
                     GtkWidget* topo = gtk_widget_get_toplevel(w);
                     if (GTK_IS_WINDOW(topo) && gtk_widget_get_allocated_width(topo) >= 700) {
                       k->largura = 340;
                       k->altura = 230;
                     }
                     mostrarImagem(k);
                   }),
                   nullptr);
  return k->raiz;
}

GtkWidget* OndeMoraAImagem(AppState& estado, const ContentPart& parte, const Message* mensagem, int posicao) {
  instalarCssDasMidias();
  const bool naNuvem = parte.naNuvem();
  const bool podeAgir = mensagem && posicao >= 0 && parte.path() && !parte.path()->empty();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  GtkWidget* icone = gtk_image_new_from_icon_name(naNuvem ? "emblem-ok-symbolic" : "send-to-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 13);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(naNuvem ? t("Salvo na sua nuvem") : t("Salvar na nuvem"));
  gtk_box_pack_start(GTK_BOX(linha), texto, FALSE, FALSE, 0);
  GtkWidget* raiz;
  if (podeAgir) {
    raiz = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(raiz), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(raiz), linha);
    atk_object_set_name(gtk_widget_get_accessible(raiz), naNuvem ? t("Manter só neste aparelho") : t("Salvar na nuvem"));
    struct Dados {
      AppState* estado;
      Message mensagem;
      int posicao;
      bool naNuvem;
      bool ocupado = false;
      GtkWidget* linha;
      GtkWidget* icone;
      base::EscopoDeTarefas tarefas;
    };
    auto* d = new Dados{&estado, *mensagem, posicao, naNuvem, false, linha, icone, {}};
    g_object_set_data_full(G_OBJECT(raiz), "dados", d, [](gpointer p) { delete static_cast<Dados*>(p); });
    g_signal_connect(raiz, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer p) {
                       auto* d = static_cast<Dados*>(p);
                       if (d->ocupado) return; // one switch at a time
                       d->ocupado = true;
                       gtk_widget_hide(d->icone);
                       GtkWidget* giro = gtk_spinner_new();
                       gtk_widget_set_name(giro, "onde-mora-ocupado");
                       gtk_widget_set_size_request(giro, 11, 11);
                       gtk_spinner_start(GTK_SPINNER(giro));
                       gtk_box_pack_start(GTK_BOX(d->linha), giro, FALSE, FALSE, 0);
                       gtk_box_reorder_child(GTK_BOX(d->linha), giro, 0);
                       gtk_widget_show(giro);
                       auto alternar = [](Dados* d, GtkWidget* botao, GtkWidget* giro) -> base::Tarefa<void> {
                         const bool paraANuvem = !d->naNuvem;
                         bool ok = false;
                         try {
                           auto a = midiasDaBiblioteca(*d->estado).alternarNuvemDaImagem(d->mensagem, d->posicao);
                           ok = co_await std::move(a);
                         } catch (const base::TarefaCancelada&) {
                           throw;
                         } catch (const std::exception&) {
                           ok = false;
                         }
                         if (!aindaNaTela(botao)) co_return;
                         d->ocupado = false;
                         gtk_widget_destroy(giro);
                         gtk_widget_show(d->icone);
                         std::string texto;
                         if (ok) texto = paraANuvem ? t("Salvo na sua nuvem") : t("Só neste aparelho");
                         else if (nucleo(*d->estado).erro && !nucleo(*d->estado).erro->empty())
                           texto = nucleo(*d->estado).erroParaTela(nucleo(*d->estado).erro);
                         else texto = t("Não consegui atualizar a nuvem");
                         avisarDasMidias(botao, texto, 2000);
                       };
                       d->tarefas.disparar(alternar(d, GTK_WIDGET(b), giro), "alternar a nuvem da imagem");
                     }),
                     d);
  } else {
    raiz = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(raiz), linha);
    gtk_widget_set_opacity(raiz, 0.75);
  }
  gtk_widget_set_name(raiz, naNuvem ? "onde-mora-nuvem" : "onde-mora-aparelho");
  adicionarClasse(raiz, "onde-mora");
  adicionarClasse(raiz, naNuvem ? "onde-mora-na-nuvem" : "dim-label");
  gtk_widget_set_margin_top(raiz, 2);
  gtk_widget_show_all(raiz);
  return raiz;
}

GtkWidget* ImagensDaMensagem(AppState& estado, const std::vector<ContentPart>& imagens, bool minha,
                             const Message* mensagem) {
  if (imagens.empty()) return nullptr;
  std::vector<std::string> fontes;
  std::vector<bool> flags;
  const auto pastas = pastasDeImagensPermitidas();
  for (const auto& p : imagens) {
    std::string fonte = p.path().value_or("");
    // A message's own images live in the application's folders; a path
    // elsewhere (a synced or shared message) is not read.
    if (midias::tipoDaFonte(fonte) == midias::TipoDaFonte::local &&
        decidirFonteDaImagem(fonte, pastas).tipo != FonteDaImagem::Tipo::local)
      fonte.clear();
    fontes.push_back(fonte);
    flags.push_back(p.sensitive());
  }
  // A grid, not a flow box: a flow box keeps its children's old widths when
  // a card grows after its picture is decoded, and squeezes the picture.
  GtkWidget* faixa = gtk_grid_new();
  gtk_widget_set_name(faixa, "imagens-da-mensagem");
  gtk_grid_set_row_spacing(GTK_GRID(faixa), 6);
  gtk_grid_set_column_spacing(GTK_GRID(faixa), 6);
  gtk_widget_set_halign(faixa, minha ? GTK_ALIGN_END : GTK_ALIGN_START);
  gtk_widget_set_margin_bottom(faixa, 6);
  for (int i = 0; i < static_cast<int>(imagens.size()); ++i) {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_halign(coluna, minha ? GTK_ALIGN_END : GTK_ALIGN_START);
    CartaoDeImagem c;
    c.fontes = fontes;
    c.indice = i;
    c.mime = imagens[i].mime().value_or("image/jpeg");
    c.sensiveis = flags;
    gtk_box_pack_start(GTK_BOX(coluna), ImagemDaConversa(estado, std::move(c)), FALSE, FALSE, 0);
    int posicao = -1;
    if (mensagem)
      for (int j = 0; j < static_cast<int>(mensagem->parts.size()); ++j)
        if (mensagem->parts[j].mesmoObjeto(imagens[i]) || mensagem->parts[j].campos() == imagens[i].campos()) {
          posicao = j;
          break;
        }
    gtk_box_pack_start(GTK_BOX(coluna), OndeMoraAImagem(estado, imagens[i], mensagem, posicao), FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(faixa), coluna, i % kImagensPorLinha, i / kImagensPorLinha, 1, 1);
  }
  gtk_widget_show_all(faixa);
  return faixa;
}

GtkWidget* ArquivosProntos(AppState& estado, const std::vector<ContentPart>& partes) {
  if (partes.empty()) return nullptr;
  instalarCssDasMidias();
  GtkWidget* faixa = gtk_flow_box_new();
  gtk_widget_set_name(faixa, "arquivos-prontos");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(faixa), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(faixa), 6);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(faixa), 6);
  gtk_widget_set_halign(faixa, GTK_ALIGN_START);
  gtk_widget_set_margin_top(faixa, 2);
  gtk_widget_set_margin_bottom(faixa, 6);
  for (const auto& p : partes) {
    GtkWidget* chip = gtk_button_new();
    adicionarClasse(chip, "arquivo-pronto");
    gtk_widget_set_name(chip, "arquivo-pronto");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* icone = gtk_image_new_from_icon_name("document-save-symbolic", GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 13);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* nome = gtk_label_new(("." + p.nome().value_or("")).c_str());
    adicionarClasse(nome, "arquivo-pronto-nome");
    gtk_box_pack_start(GTK_BOX(linha), nome, FALSE, FALSE, 0);
    if (const std::string motivo = p.motivo().value_or(""); !motivo.empty()) {
      GtkWidget* m = gtk_label_new(motivo.c_str());
      gtk_widget_set_name(m, "arquivo-pronto-motivo");
      adicionarClasse(m, "arquivo-pronto-motivo");
      adicionarClasse(m, "dim-label");
      gtk_box_pack_start(GTK_BOX(linha), m, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(chip), linha);
    const std::string endereco = p.text().value_or("");
    gtk_widget_set_tooltip_text(chip, endereco.c_str());
    g_object_set_data_full(G_OBJECT(chip), "endereco", g_strdup(endereco.c_str()), g_free);
    g_object_set_data(G_OBJECT(chip), "estado", &estado);
    g_signal_connect(chip, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                       auto* estado = static_cast<AppState*>(g_object_get_data(G_OBJECT(b), "estado"));
                       std::string endereco = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "endereco"));
                       base::disparar(baixarArquivo(*estado, GTK_WIDGET(b), std::move(endereco)), "salvar um arquivo pronto");
                     }),
                     nullptr);
    gtk_container_add(GTK_CONTAINER(faixa), chip);
  }
  gtk_widget_show_all(faixa);
  return faixa;
}

GtkWidget* MidiasExcluidas(int quantas, bool minha) {
  instalarCssDasMidias();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 7);
  gtk_widget_set_name(caixa, "midia-excluida");
  adicionarClasse(caixa, "midia-excluida");
  GtkWidget* icone = gtk_image_new_from_icon_name("image-missing-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 16);
  gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
  const std::string texto = quantas == 1 ? std::string(t("Mídia excluída"))
                                         : std::string(t("Mídias excluídas")) + " (" + std::to_string(quantas) + ")";
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(rotulo, "midia-excluida-texto");
  adicionarClasse(rotulo, "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, FALSE, FALSE, 0);
  gtk_widget_set_halign(caixa, minha ? GTK_ALIGN_END : GTK_ALIGN_START);
  gtk_widget_set_margin_bottom(caixa, 6);
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace zerezi
