// The project panel's editor: opening and saving a file, find, remembered
// scroll offsets, the caret's place and the minimap.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/texto.hpp"
#include "core/area_trabalho/editor_do_projeto.hpp"
#include "core/area_trabalho/problemas_do_editor.hpp"
#include "core/previa/previa.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/previa/barra_editor_previa.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::projeto_painel {

base::Tarefa<bool> PainelDoProjeto::podeFecharEditor() {
  if (!alterado() || !raiz) co_return true;
  std::vector<acoes::BotaoDoDialogo> botoes{{.rotulo = t("Descartar"), .resposta = "descartar", .perigo = true}};
  auto r = co_await acoes::perguntar(raiz, "dialogo-alteracoes-nao-salvas", t("Alterações não salvas"),
                                     t("Salvar ou descartar antes de fechar o arquivo."), std::move(botoes));
  co_return r && *r == "descartar";
}

void PainelDoProjeto::fecharBusca() {
  buscaAberta = false;
  ocorrenciaAtual = 0;
  if (buscaCampo) gtk_entry_set_text(GTK_ENTRY(buscaCampo), "");
}

void PainelDoProjeto::alternarBusca() {
  if (!arquivoAberto) return;
  if (buscaAberta) fecharBusca();
  else buscaAberta = true;
  reconstruir();
  if (buscaAberta) gtk_widget_grab_focus(buscaCampo);
  else if (area.vista) gtk_widget_grab_focus(area.vista);
}

std::vector<std::size_t> PainelDoProjeto::ocorrenciasDaBusca() const {
  if (!area.buffer || !buscaCampo) return {};
  return ocorrenciasNoTexto(textoAtual, gtk_entry_get_text(GTK_ENTRY(buscaCampo)));
}

// The next (or previous) match selected and scrolled to, wrapping at both ends.
void PainelDoProjeto::buscarNoEditor(int direcao) {
  if (!area.buffer) return;
  const std::string& texto = textoAtual;
  const auto achados = ocorrenciasDaBusca();
  if (achados.empty()) {
    ocorrenciaAtual = 0;
    reconstruir();
    return;
  }
  const int n = static_cast<int>(achados.size());
  ocorrenciaAtual = ((ocorrenciaAtual + direcao) % n + n) % n;
  // Offsets are bytes; the buffer counts characters.
  const std::size_t byte = achados[static_cast<std::size_t>(ocorrenciaAtual)];
  const std::string termo = base::aparar(gtk_entry_get_text(GTK_ENTRY(buscaCampo)));
  const auto inicio = g_utf8_pointer_to_offset(texto.c_str(), texto.c_str() + byte);
  const auto tamanho = g_utf8_strlen(termo.c_str(), static_cast<gssize>(termo.size()));
  GtkTextIter a, b;
  gtk_text_buffer_get_iter_at_offset(area.buffer, &a, static_cast<int>(inicio));
  gtk_text_buffer_get_iter_at_offset(area.buffer, &b, static_cast<int>(inicio + tamanho));
  gtk_text_buffer_select_range(area.buffer, &a, &b);
  gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(area.vista), &a, 0.1, FALSE, 0, 0);
  reconstruir();
}

void PainelDoProjeto::preencherBusca() {
  gtk_widget_set_visible(buscaBarra, buscaAberta);
  gtk_button_set_image(GTK_BUTTON(buscaAlternar),
                       gtk_image_new_from_icon_name(buscaAberta ? "window-close-symbolic" : "edit-find-symbolic",
                                                    GTK_ICON_SIZE_MENU));
  gtk_widget_set_tooltip_text(buscaAlternar, buscaAberta ? t("Fechar busca") : t("Buscar no arquivo"));
  if (!buscaAberta) return;
  const auto n = static_cast<int>(ocorrenciasDaBusca().size());
  const std::string contador =
      n == 0 ? "0/0" : std::to_string(std::clamp(ocorrenciaAtual, 0, n - 1) + 1) + "/" + std::to_string(n);
  gtk_label_set_text(GTK_LABEL(buscaContador), contador.c_str());
  gtk_widget_set_sensitive(buscaAnterior, n > 0);
  gtk_widget_set_sensitive(buscaProxima, n > 0);
}

std::string PainelDoProjeto::chaveDaPosicao(const std::string& caminho) const {
  return area_trabalho::chavePosicao(campos.conversaId, identidadeDoPainel(projeto()), caminho);
}

void PainelDoProjeto::guardarPosicaoDoEditor() {
  if (!arquivoAberto || !editorRolagem) return;
  GtkScrolledWindow* r = GTK_SCROLLED_WINDOW(editorRolagem);
  area_trabalho::PosicoesDoEditor::guardar(
      chaveDaPosicao(arquivoAberto->caminho),
      {.vertical = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(r)),
       .horizontal = gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(r))});
}

// The text view measures its lines in the background, so the offset is set
// on each frame until it fits (or the measuring is done).
void PainelDoProjeto::restaurarPosicaoDoEditor(const std::string& caminho) {
  if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
  restaurandoPosicao = 0;
  const auto guardada = area_trabalho::PosicoesDoEditor::ler(chaveDaPosicao(caminho));
  if (!guardada || !editorRolagem || (guardada->vertical <= 0 && guardada->horizontal <= 0)) return;
  struct Restaurar {
    PainelDoProjeto* p;
    std::string caminho;
    area_trabalho::PosicaoDoEditor alvo;
    int quadros = 0;
  };
  restaurandoPosicao = gtk_widget_add_tick_callback(
      editorRolagem,
      +[](GtkWidget* w, GdkFrameClock*, gpointer d) -> gboolean {
        auto* r = static_cast<Restaurar*>(d);
        PainelDoProjeto* p = r->p;
        if (!p->naTela() || !p->arquivoAberto || p->arquivoAberto->caminho != r->caminho) {
          p->restaurandoPosicao = 0;
          return G_SOURCE_REMOVE;
        }
        auto pular = [](GtkAdjustment* a, double alvo) {
          const double max = std::max(0.0, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
          gtk_adjustment_set_value(a, std::clamp(alvo, 0.0, max));
          return alvo <= max;
        };
        const bool v = pular(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w)), r->alvo.vertical);
        const bool h = pular(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(w)), r->alvo.horizontal);
        if ((v && h) || ++r->quadros > 120) {
          p->restaurandoPosicao = 0;
          return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
      },
      new Restaurar{this, caminho, *guardada}, [](gpointer d) { delete static_cast<Restaurar*>(d); });
}

// Bars spread evenly over the height, in the text colour at low strength.
gboolean PainelDoProjeto::desenharMinimapa(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* p = static_cast<PainelDoProjeto*>(d);
  if (!p->area.buffer) return FALSE;
  const auto barras = area_trabalho::barrasDoMinimapa(p->textoAtual);
  const int altura = gtk_widget_get_allocated_height(w);
  GdkRGBA cor;
  gtk_style_context_get_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, &cor);
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.35);
  const double passo = barras.empty() ? 0 : double(altura) / double(barras.size());
  for (std::size_t i = 0; i < barras.size(); ++i) cairo_rectangle(cr, 6, i * passo + (passo - 1.2) / 2, barras[i], 1.2);
  cairo_fill(cr);
  return FALSE;
}

void PainelDoProjeto::alternarMinimapa() {
  minimapaLigado = !minimapaLigado;
  preencherMinimapa();
}

void PainelDoProjeto::preencherMinimapa() {
  if (botaoMinimapa) {
    GtkStyleContext* c = gtk_widget_get_style_context(botaoMinimapa);
    if (minimapaLigado) gtk_style_context_add_class(c, "editor-ligado");
    else gtk_style_context_remove_class(c, "editor-ligado");
  }
  if (!minimapa) return;
  gtk_widget_set_visible(minimapa, minimapaLigado);
  if (minimapaLigado) gtk_widget_queue_draw(minimapa);
}

void PainelDoProjeto::limparEditor() {
  guardarPosicaoDoEditor();
  fecharBusca();
  if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
  restaurandoPosicao = 0;
  if (editorLugar) gtk::esvaziar(editorLugar);
  editorRolagem = minimapa = nullptr;
  area = {};
  arquivoAberto.reset();
  textoSalvo.clear();
  textoAtual.clear();
  ++versaoDoTexto;
  visto = {};
  erroEditor.reset();
  somenteLeitura = false;
  ++geracaoDoEditor;
  reconstruir();
}

base::Tarefa<void> PainelDoProjeto::abrirArquivo(ItemArquivo item) {
  VivoDoPainel vivo{this};
  auto pode = podeFecharEditor();
  if (!co_await std::move(pode) || !vivo.naTela()) co_return;
  auto p = projeto();
  if (!p) co_return;
  try {
    auto l = ligacoes(*p);
    Ligacoes lig = co_await std::move(l);
    // The whole file, not a cut: a save writes back what the editor holds.
    auto ler = Projetos::instance().lerBytes(item.caminho, *p, {.ligacoes = lig});
    auto bytes = co_await std::move(ler);
    if (!vivo.naTela()) co_return;
    std::string texto(bytes.begin(), bytes.end());
    const bool utf8 = g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr);
    if (!utf8) {
      gchar* valido = g_utf8_make_valid(texto.data(), static_cast<gssize>(texto.size()));
      texto = valido;
      g_free(valido);
    }
    guardarPosicaoDoEditor();
    if (restaurandoPosicao && editorRolagem) gtk_widget_remove_tick_callback(editorRolagem, restaurandoPosicao);
    restaurandoPosicao = 0;
    gtk::esvaziar(editorLugar);
    editorRolagem = minimapa = nullptr;
    visto = EstadoVisto{.bytes = std::move(bytes), .existia = true};
    somenteLeitura = !utf8;
    area = criarAreaDeCodigo(item.nome, texto, !somenteLeitura && podeEditar());
    textoSalvo = textoDaArea(area.buffer);
    textoAtual = textoSalvo;
    ++versaoDoTexto;
    arquivoAberto = item;
    selecionado = item.caminho;
    erroEditor.reset();
    problemas.clear();
    fecharBusca();
    ++geracaoDoEditor;
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    editorRolagem = rolagem;
    gtk_container_add(GTK_CONTAINER(rolagem), area.vista);
    // The minimap floats over the code's right edge and lets the pointer through.
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobre), rolagem);
    minimapa = gtk_drawing_area_new();
    gtk_widget_set_name(minimapa, "minimapa-editor");
    gtk_widget_set_size_request(minimapa, 66, -1);
    gtk_widget_set_halign(minimapa, GTK_ALIGN_END);
    gtk_widget_set_margin_top(minimapa, 8);
    gtk_widget_set_margin_end(minimapa, 9);
    gtk_widget_set_margin_bottom(minimapa, 18);
    g_signal_connect(minimapa, "draw", G_CALLBACK(desenharMinimapa), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), minimapa);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), minimapa, TRUE);
    gtk_box_pack_start(GTK_BOX(editorLugar), sobre, TRUE, TRUE, 0);
    gtk_widget_show_all(sobre);
    gtk_widget_set_no_show_all(minimapa, TRUE);
    preencherMinimapa();
    g_signal_connect(area.buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer d) {
                       auto* p = static_cast<PainelDoProjeto*>(d);
                       p->textoAtual = textoDaArea(b);
                       ++p->versaoDoTexto;
                       p->marcarAlteracao();
                     }),
                     this);
    g_signal_connect(area.buffer, "mark-set", G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter*, GtkTextMark* m, gpointer d) {
                       if (m == gtk_text_buffer_get_insert(b)) static_cast<PainelDoProjeto*>(d)->preencherPosicao();
                     }),
                     this);
    g_signal_connect(area.vista, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                       const unsigned m = e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK | GDK_META_MASK);
                       if ((m == GDK_CONTROL_MASK || m == GDK_META_MASK) && gdk_keyval_to_lower(e->keyval) == GDK_KEY_s) {
                         auto* p = static_cast<PainelDoProjeto*>(d);
                         p->escopo.disparar(p->salvarArquivo(), "salvar o arquivo");
                         return TRUE;
                       }
                       if ((m == GDK_CONTROL_MASK || m == GDK_META_MASK) && gdk_keyval_to_lower(e->keyval) == GDK_KEY_f) {
                         static_cast<PainelDoProjeto*>(d)->alternarBusca();
                         return TRUE;
                       }
                       return FALSE;
                     }),
                     this);
    reconstruir();
    gtk_widget_grab_focus(area.vista);
    restaurarPosicaoDoEditor(item.caminho);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
  }
}

void PainelDoProjeto::marcarAlteracao() {
  const bool mudou = alterado();
  if (minimapa && minimapaLigado) gtk_widget_queue_draw(minimapa);
  if (comparar) gtk_widget_set_sensitive(comparar, mudou);
  if (editorMarca) gtk_widget_set_visible(editorMarca, mudou);
  if (barraPrevia && arquivoAberto)
    previa_page::atualizarBarraEditorPrevia(
        barraPrevia, {.nome = arquivoAberto->nome, .rotulo = previa_page::rotuloDoArquivo(arquivoAberto->nome),
                      .alterado = mudou, .salvando = salvando});
  if (salvar) gtk_widget_set_sensitive(salvar, mudou && !salvando && !somenteLeitura);
  preencherPosicao();
}

// "Linha 3, coluna 7  ·  40 linhas  ·  …": the caret is the insert mark.
void PainelDoProjeto::preencherPosicao() {
  if (!statusPosicao || !area.buffer || !arquivoAberto) return;
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_mark(area.buffer, &it, gtk_text_buffer_get_insert(area.buffer));
  const int deslocamento = gtk_text_iter_get_offset(&it);
  if (!posicaoContada || std::get<0>(*posicaoContada) != versaoDoTexto || std::get<1>(*posicaoContada) != deslocamento)
    posicaoContada.emplace(versaoDoTexto, deslocamento,
                           area_trabalho::posicaoNoEditor(textoAtual, static_cast<std::size_t>(deslocamento)));
  const auto& pos = std::get<2>(*posicaoContada);
  const auto p = projeto();
  const std::string texto =
      std::string(t("Linha")) + " " + std::to_string(pos.linha) + ", " + base::minusculas(t("Coluna")) + " " +
      std::to_string(pos.coluna) + "  ·  " + std::to_string(pos.linhas) + " " + base::minusculas(t("Linhas")) +
      "  ·  " + std::to_string(pos.tamanho) + " " + base::minusculas(t("Caracteres")) + "  ·  UTF-8  ·  LF  ·  " +
      t("Espaços") + ": 2  ·  " + (p && p->onde == OndeMora::ssh ? std::string("SSH") : std::string(t("Local")));
  gtk_label_set_text(GTK_LABEL(statusPosicao), texto.c_str());
}

base::Tarefa<void> PainelDoProjeto::salvarArquivo() {
  if (!arquivoAberto || !area.buffer || salvando || somenteLeitura || !alterado()) co_return;
  auto p = projeto();
  if (!p) co_return;
  const std::string texto = textoAtual;
  const std::size_t geracao = geracaoDoEditor;
  const ItemArquivo item = *arquivoAberto;
  salvando = true;
  erroEditor.reset();
  reconstruir();
  VivoDoPainel vivo{this};
  try {
    auto l = ligacoes(*p);
    Ligacoes lig = co_await std::move(l);
    // Written only over the bytes the editor was opened on: a change made
    // on disk meanwhile stops the save instead of being lost.
    auto gravar = Projetos::instance().gravar(
        item.caminho, texto, *p, {.adaptarFormato = false, .estadoEsperado = visto, .porIA = false, .ligacoes = lig});
    co_await std::move(gravar);
    if (!vivo.naTela()) co_return;
    if (geracao == geracaoDoEditor) {
      textoSalvo = texto;
      visto = EstadoVisto{.bytes = std::vector<std::uint8_t>(texto.begin(), texto.end()), .existia = true};
    }
    esconderAvisos(raiz);
    avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Arquivo salvo"), .duracao = std::chrono::milliseconds(900)});
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const ErroDeEstadoDoArquivo&) {
    if (vivo.naTela() && geracao == geracaoDoEditor)
      erroEditor = t("O arquivo mudou no disco depois de aberto. Nada foi gravado: reabra-o para ver a versão atual.");
  } catch (const std::exception& e) {
    if (vivo.naTela() && geracao == geracaoDoEditor) erroEditor = semPrefixoDeErro(e.what());
  }
  if (!vivo.naTela()) co_return;
  salvando = false;
  reconstruir();
}

void PainelDoProjeto::irParaPosicao(int linha, int coluna) {
  if (!area.buffer) return;
  const std::size_t d = area_trabalho::deslocamentoDaPosicao(textoAtual, linha, coluna);
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_offset(area.buffer, &it, static_cast<int>(d));
  gtk_text_buffer_place_cursor(area.buffer, &it);
  gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(area.vista), &it, 0.1, FALSE, 0, 0);
  gtk_widget_grab_focus(area.vista);
}

base::Tarefa<void> PainelDoProjeto::fecharEditor() {
  VivoDoPainel vivo{this};
  auto pode = podeFecharEditor();
  if (co_await std::move(pode) && vivo.naTela()) limparEditor();
}

void PainelDoProjeto::preencherEditor(const Projeto& p) {
  if (!arquivoAberto) return;
  gtk::esvaziar(breadcrumb);
  const char sep = separadorDoPainel(p);
  const auto passos = explorador::passosDoCaminho(p.caminho, p.nome, arquivoAberto->caminho, sep);
  for (std::size_t i = 0; i < passos.size(); ++i) {
    if (i) gtk_box_pack_start(GTK_BOX(breadcrumb), gtk_label_new("›"), FALSE, FALSE, 0);
    const bool ultimo = i + 1 == passos.size();
    GtkWidget* b = gtk_button_new_with_label(passos[i].nome.c_str());
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_name(b, ("editor-breadcrumb-" + std::to_string(i)).c_str());
    gtk_widget_set_sensitive(b, !ultimo);
    const std::string pasta = passos[i].pasta;
    gtk::aoClicar(b, [this, pasta] {
      escopo.disparar(navegarParaPasta(pasta, larguraDoCorpo < kLarguraParaExploradorAoLado), "ir para a pasta");
    });
    gtk_box_pack_start(GTK_BOX(breadcrumb), b, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(breadcrumb);
  gtk_label_set_text(GTK_LABEL(editorNome), arquivoAberto->nome.c_str());
  gtk_widget_set_visible(editorMarca, alterado());
  previa_page::atualizarBarraEditorPrevia(
      barraPrevia, {.nome = arquivoAberto->nome, .rotulo = previa_page::rotuloDoArquivo(arquivoAberto->nome),
                    .alterado = alterado(), .salvando = salvando});
  gtk_widget_set_sensitive(salvar, alterado() && !salvando && !somenteLeitura);
  gtk_widget_set_sensitive(comparar, alterado());
  gtk_widget_set_visible(abrirEmIdeBotao, podeAbrirEmIde(p));
  gtk_widget_set_visible(botaoProblemas, p.onde == OndeMora::local);
  gtk_widget_set_visible(testarPagina, Previa::ehArquivoVisivel(arquivoAberto->nome));
  gtk_button_set_label(GTK_BUTTON(botaoProblemas),
                       (std::string(t("Problemas")) + " " + std::to_string(problemas.size())).c_str());
  preencherChipDeProblemas();
  gtk_widget_set_sensitive(botaoProblemas, !analisando);
  const bool editavel = area.vista && gtk_text_view_get_editable(GTK_TEXT_VIEW(area.vista));
  gtk_image_set_from_icon_name(GTK_IMAGE(statusModoIcone), editavel ? "document-edit-symbolic" : "changes-prevent-symbolic",
                               GTK_ICON_SIZE_MENU);
  gtk_label_set_text(GTK_LABEL(statusModo), editavel ? t("Editor") : t("Somente leitura"));
  preencherPosicao();
  preencherBusca();
  std::optional<std::string> faixa = erroEditor;
  if (!faixa && somenteLeitura) faixa = t("Este arquivo não é texto UTF-8: aberto só para leitura.");
  gtk_label_set_text(GTK_LABEL(editorErro), faixa.value_or("").c_str());
  gtk_widget_set_visible(editorErro, faixa.has_value());
}

GtkWidget* montarEditor(PainelDoProjeto* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "editor-de-codigo");
  p->breadcrumb = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(p->breadcrumb, "editor-breadcrumb");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->breadcrumb), "editor-breadcrumb");
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "editor-barra");
  p->editorNome = gtk_label_new("");
  gtk_widget_set_name(p->editorNome, "editor-nome");
  gtk_label_set_ellipsize(GTK_LABEL(p->editorNome), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(p->editorNome), 0);
  p->editorMarca = gtk_label_new("●");
  gtk_widget_set_name(p->editorMarca, "editor-alterado");
  gtk_widget_set_tooltip_text(p->editorMarca, t("Alterações não salvas"));
  gtk_widget_set_no_show_all(p->editorMarca, TRUE);
  p->salvar = botaoDaBarra("document-save-symbolic", "editor-salvar", t("Salvar"));
  gtk::aoClicar(p->salvar, [p] { p->escopo.disparar(p->salvarArquivo(), "salvar o arquivo"); });
  p->botaoProblemas = gtk_button_new_with_label("");
  gtk_widget_set_name(p->botaoProblemas, "editor-problemas");
  gtk_button_set_relief(GTK_BUTTON(p->botaoProblemas), GTK_RELIEF_NONE);
  gtk_button_set_always_show_image(GTK_BUTTON(p->botaoProblemas), TRUE);
  gtk_widget_set_no_show_all(p->botaoProblemas, TRUE);
  gtk::aoClicar(p->botaoProblemas, [p] { p->escopo.disparar(p->analisarProblemas(), "analisar os problemas"); });
  GtkWidget* fechar = botaoDaBarra("window-close-symbolic", "editor-fechar", t("Fechar arquivo"));
  gtk::aoClicar(fechar, [p] { p->escopo.disparar(p->fecharEditor(), "fechar o arquivo"); });
  gtk_box_pack_start(GTK_BOX(barra), p->editorNome, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->editorMarca, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(barra), p->salvar, FALSE, FALSE, 0);
  p->botaoMinimapa = botaoDaBarra("view-continuous-symbolic", "editor-minimapa", t("Minimapa"));
  gtk::aoClicar(p->botaoMinimapa, [p] { p->alternarMinimapa(); });
  gtk_box_pack_end(GTK_BOX(barra), p->botaoMinimapa, FALSE, FALSE, 0);
  p->comparar = botaoDaBarra("view-dual-symbolic", "editor-comparar", t("Comparar alterações"));
  gtk::aoClicar(p->comparar, [p] { p->mostrarDiffDoEditor(); });
  gtk_box_pack_end(GTK_BOX(barra), p->comparar, FALSE, FALSE, 0);
  // A page is tested from what the editor holds, saved or not.
  p->testarPagina = previa_page::botaoTestarArquivo(
      [p](GtkWidget* b) { p->escopo.disparar(p->testarArquivo(b), "testar a página"); });
  gtk_widget_set_no_show_all(p->testarPagina, TRUE);
  gtk_box_pack_end(GTK_BOX(barra), p->testarPagina, FALSE, FALSE, 0);
  p->buscaAlternar = botaoDaBarra("edit-find-symbolic", "editor-alternar-busca", t("Buscar no arquivo"));
  gtk::aoClicar(p->buscaAlternar, [p] { p->alternarBusca(); });
  gtk_box_pack_end(GTK_BOX(barra), p->buscaAlternar, FALSE, FALSE, 0);
  p->abrirEmIdeBotao = gtk::botaoDeLinha("editor-abrir-em", "text-x-script-symbolic", t("Abrir em"));
  gtk_widget_set_no_show_all(p->abrirEmIdeBotao, TRUE);
  gtk::aoClicar(p->abrirEmIdeBotao, [p] {
    if (auto proj = p->projeto()) p->escopo.disparar(p->abrirEmIde(*proj, p->abrirEmIdeBotao, std::nullopt), "abrir em outro editor");
  });
  // The bar of web files' previews is its own widget, packed into this place
  // with the open file; it stays empty for other files.
  p->lugarDaBarraPrevia = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(p->lugarDaBarraPrevia, "editor-lugar-da-previa");
  // The editor keeps its own name, save and test controls; the compact bar
  // adds the file's icon and type badge.
  p->barraPrevia = previa_page::BarraEditorPrevia({.soOQueFalta = true});
  gtk_box_pack_start(GTK_BOX(p->lugarDaBarraPrevia), p->barraPrevia, TRUE, TRUE, 0);

  p->buscaBarra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(p->buscaBarra, "editor-busca");
  gtk_widget_set_margin_start(p->buscaBarra, 8);
  gtk_widget_set_margin_end(p->buscaBarra, 8);
  gtk_widget_set_margin_top(p->buscaBarra, 4);
  gtk_widget_set_margin_bottom(p->buscaBarra, 4);
  p->buscaCampo = gtk_search_entry_new();
  gtk_widget_set_name(p->buscaCampo, "busca-no-editor");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->buscaCampo), t("Buscar no arquivo"));
  // A new text starts over from its first match.
  g_signal_connect(p->buscaCampo, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (!p->buscaAberta) return;
                     p->ocorrenciaAtual = -1;
                     p->buscarNoEditor(1);
                   }),
                   p);
  g_signal_connect(p->buscaCampo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
                     static_cast<PainelDoProjeto*>(d)->buscarNoEditor(1);
                   }),
                   p);
  p->buscaContador = gtk_label_new("0/0");
  gtk_widget_set_name(p->buscaContador, "editor-busca-contador");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->buscaContador), "dim-label");
  p->buscaAnterior = botaoDaBarra("go-up-symbolic", "editor-busca-anterior", t("Anterior"));
  gtk::aoClicar(p->buscaAnterior, [p] { p->buscarNoEditor(-1); });
  p->buscaProxima = botaoDaBarra("go-down-symbolic", "editor-busca-proxima", t("Próxima"));
  gtk::aoClicar(p->buscaProxima, [p] { p->buscarNoEditor(1); });
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaCampo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaContador, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaAnterior, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->buscaBarra), p->buscaProxima, FALSE, FALSE, 0);
  gtk_widget_show_all(p->buscaBarra);
  gtk_widget_set_no_show_all(p->buscaBarra, TRUE);
  gtk_widget_hide(p->buscaBarra);
  p->editorErro = gtk_label_new("");
  gtk_widget_set_name(p->editorErro, "editor-erro");
  gtk_label_set_line_wrap(GTK_LABEL(p->editorErro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p->editorErro), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->editorErro), "projeto-faixa-erro");
  gtk_widget_set_no_show_all(p->editorErro, TRUE);
  p->editorLugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* topoDoEditor = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(topoDoEditor), p->breadcrumb, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(topoDoEditor), p->abrirEmIdeBotao, FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(caixa), topoDoEditor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->lugarDaBarraPrevia, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->buscaBarra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->editorErro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->editorLugar, TRUE, TRUE, 0);

  // The status bar: editable or not, the problems chip (local projects) and
  // where the caret stands.
  GtkWidget* status = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(status, "editor-status");
  gtk_style_context_add_class(gtk_widget_get_style_context(status), "editor-status");
  gtk_widget_set_size_request(status, -1, 29);
  p->statusModoIcone = gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_MENU);
  p->statusModo = gtk_label_new("");
  gtk_widget_set_name(p->statusModo, "editor-status-modo");
  p->statusPosicao = gtk_label_new("");
  gtk_widget_set_name(p->statusPosicao, "editor-status-posicao");
  gtk_label_set_ellipsize(GTK_LABEL(p->statusPosicao), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(p->statusPosicao), TRUE);
  gtk_label_set_xalign(GTK_LABEL(p->statusPosicao), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->statusPosicao), "dim-label");
  gtk_box_pack_start(GTK_BOX(status), p->statusModoIcone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(status), p->statusModo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(status), p->botaoProblemas, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(status), p->statusPosicao, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), status, FALSE, FALSE, 0);
  return caixa;
}

} // namespace zerezi::projeto_painel
