#include "ui/faturas_page/faturas_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "base/json_campos.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "novidades/tela.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/leitura_da_conta.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

using nlohmann::json;

namespace faturas {

namespace {
std::string statusDe(const json& f) { return base::campo::formaDeTexto(f, "status"); }
} // namespace

bool faturaPaga(const json& f) { return statusDe(f) == "paid"; }
bool faturaAguardando(const json& f) {
  const std::string s = statusDe(f);
  return s == "pending" || s == "waiting";
}
bool faturaVencida(const json& f) { return statusDe(f) == "expired"; }

std::vector<json> filtrarFaturas(const std::vector<json>& lista, AbaFatura aba) {
  std::vector<json> r;
  for (const auto& f : lista) {
    const bool passa = aba == AbaFatura::todas        ? true
                       : aba == AbaFatura::aguardando ? faturaAguardando(f)
                       : aba == AbaFatura::pagas      ? faturaPaga(f)
                                                      : faturaVencida(f);
    if (passa) r.push_back(f);
  }
  return r;
}

std::map<AbaFatura, std::size_t> contarFaturas(const std::vector<json>& lista) {
  std::map<AbaFatura, std::size_t> r;
  for (AbaFatura a : kAbas) r[a] = filtrarFaturas(lista, a).size();
  return r;
}

Situacao situacao(const std::string& status) {
  const std::string apagada = "alpha(@theme_fg_color, 0.6)";
  if (status == "paid") return {t("pago"), "emblem-ok-symbolic", adminToneColor(AdminTone::success)};
  if (status == "pending" || status == "waiting")
    return {t("aguardando"), "document-open-recent-symbolic", adminToneColor(AdminTone::warning)};
  if (status == "expired") return {t("vencida"), "process-stop-symbolic", apagada};
  return {status, "x-office-document-symbolic", apagada};
}

std::string textoDoComprovante(const json& c) {
  using base::campo::formaDeTexto;
  const std::int64_t valor = base::campo::inteiro(c, "valor_centavos").value_or(0);
  const std::int64_t pago = base::campo::inteiro(c, "pago_em").value_or(0);
  return formaDeTexto(c, "produto") + "\n" + t("Comprovante") + " " + formaDeTexto(c, "numero") + "\n" +
         formatos::formatarDinheiro(valor) + " · " + formaDeTexto(c, "metodo") + "\n" + t("Pago em") + " " +
         formatos::formatarDataEpoch(pago) + "\n" + formaDeTexto(c, "emitente");
}

} // namespace faturas

namespace {

using faturas::AbaFatura;

const char* rotuloDaAba(AbaFatura a) {
  switch (a) {
  case AbaFatura::todas: return "Todas";
  case AbaFatura::aguardando: return "Aguardando";
  case AbaFatura::pagas: return "Pagas";
  case AbaFatura::vencidas: return "Vencidas";
  }
  return "Todas";
}

const char* nomeDaAba(AbaFatura a) {
  switch (a) {
  case AbaFatura::todas: return "faturas-aba-todas";
  case AbaFatura::aguardando: return "faturas-aba-aguardando";
  case AbaFatura::pagas: return "faturas-aba-pagas";
  case AbaFatura::vencidas: return "faturas-aba-vencidas";
  }
  return "faturas-aba-todas";
}

// Keeps the keyboard where it was across a redraw of the history.
GtkWidget* acharFilho(GtkWidget* w, const char* nome) {
  if (std::string_view(gtk_widget_get_name(w)) == nome) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = acharFilho(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

GtkWidget* rotulo(const char* nome, const std::string& texto, const std::string& estilo = {}) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  if (!estilo.empty()) estiloLocal(r, estilo);
  return r;
}

GtkWidget* apagado(GtkWidget* w) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label");
  return w;
}

// The method mark: a diamond for Pix, a card for anything else. The icon
// theme has neither, so they are drawn.
GtkWidget* marcaDoMetodo(bool pix) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, pix ? "fatura-metodo-pix" : "fatura-metodo-cartao");
  gtk_widget_set_size_request(area, 22, 22);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer dado) -> gboolean {
                     GdkRGBA cor;
                     gtk_style_context_get_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, &cor);
                     gdk_cairo_set_source_rgba(cr, &cor);
                     cairo_set_line_width(cr, 1.6);
                     if (GPOINTER_TO_INT(dado)) {
                       cairo_move_to(cr, 11, 3);
                       cairo_line_to(cr, 19, 11);
                       cairo_line_to(cr, 11, 19);
                       cairo_line_to(cr, 3, 11);
                       cairo_close_path(cr);
                       cairo_stroke(cr);
                       cairo_rectangle(cr, 9, 9, 4, 4);
                       cairo_fill(cr);
                     } else {
                       gtk::retanguloArredondado(cr, 2.5, 5.5, 17, 12, 2);
                       cairo_stroke(cr);
                       cairo_rectangle(cr, 2.5, 8.5, 17, 2.5);
                       cairo_fill(cr);
                     }
                     return FALSE;
                   }),
                   GINT_TO_POINTER(pix ? 1 : 0));
  atk_object_set_name(gtk_widget_get_accessible(area), pix ? "Pix" : t("Cartão"));
  return area;
}

struct Faturas {
  explicit Faturas(AppState& e) : estado(e) {}

  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* corpo = nullptr;
  GtkWidget* historico = nullptr; // the history's box while the list is shown

  bool carregando = true;
  std::optional<std::string> erro;
  std::vector<json> lista;
  std::uint64_t carga = 0; // the newest load; older ones drop their answer

  // The history's own state; a reload draws it from the start again.
  AbaFatura aba = AbaFatura::todas;
  std::size_t mostradas = faturas::kPorVez;
  bool largo = false;

  ContextoDaContaApi contexto;
  base::EscopoDeTarefas escopo;

  void recarregar() { escopo.disparar(carregar(), "ler as faturas da conta"); }
  base::Tarefa<void> carregar();
  base::Tarefa<void> verComprovante(std::string id);
  void mostrar();
  void desenharHistorico();
  GtkWidget* linhaDe(const json& f);
  void abrirComprovante(const json& c);
};

base::Tarefa<void> Faturas::carregar() {
  const std::uint64_t minha = ++carga;
  carregando = true;
  erro.reset();
  mostrar();
  json r;
  std::optional<std::string> falha;
  auto leitura = lerDaContaEmUso(
      estado, contexto, "Entre na sua conta para ver as faturas.", [](const ZiVidu& c) { return c.pagamentos(); },
      [this, minha] { return raiz && minha == carga; }, r, falha);
  if (!co_await std::move(leitura)) co_return;
  carregando = false;
  if (falha) {
    erro = *falha;
  } else {
    std::vector<json> novas;
    if (const json* data = base::campo::membro(r, "data"); data && data->is_array())
      for (const auto& f : *data)
        if (f.is_object()) novas.push_back(f);
    lista = std::move(novas);
  }
  aba = AbaFatura::todas;
  mostradas = faturas::kPorVez;
  mostrar();
}

// The client is made afresh for the account signed in now, never kept from
// the last load: a receipt asked after a change of account must not go out
// with the previous account's key, and one answered after it is dropped.
base::Tarefa<void> Faturas::verComprovante(std::string id) {
  const InstantaneoDaConta conta = contexto.capturar();
  std::optional<json> comprovante;
  std::optional<std::string> falha;
  try {
    auto criar = sincronizacaoDaConta(estado).clienteDaConta();
    std::optional<ZiVidu> cliente = co_await std::move(criar);
    if (!raiz || !contexto.atual(conta)) co_return;
    if (cliente) {
      auto pedido = cliente->comprovante(id);
      json r = co_await std::move(pedido);
      if (!raiz || !contexto.atual(conta)) co_return;
      if (r.is_object() && !r.empty()) comprovante = std::move(r);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = base::semPrefixoDeExcecao(e.what());
  }
  if (!raiz || !contexto.atual(conta)) co_return;
  if (!comprovante) {
    avisarNoTopo(raiz, AvisoNoTopo{.texto = falha ? *falha : std::string(t("Comprovante indisponível."))});
    co_return;
  }
  abrirComprovante(*comprovante);
}

GtkWidget* linhaDoComprovante(const char* nome, const std::string& rotuloDaLinha, const std::string& valor,
                              bool enfase) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* r = apagado(rotulo("comprovante-rotulo", rotuloDaLinha));
  gtk_widget_set_size_request(r, 150, -1);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), r, FALSE, FALSE, 0);
  GtkWidget* v = rotulo(nome, valor, enfase ? "font-size: 15pt; font-weight: 800;" : "font-size: 13pt; font-weight: 600;");
  gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), v, TRUE, TRUE, 0);
  atk_object_set_name(gtk_widget_get_accessible(v), (rotuloDaLinha + ": " + valor).c_str());
  return linha;
}

void Faturas::abrirComprovante(const json& c) {
  using base::campo::formaDeTexto;
  const std::string texto = faturas::textoDoComprovante(c);
  GtkWidget* origem = raiz;
  largura::abrirPainel(
      [c, texto, origem](std::function<void()> fechar) {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
        gtk_widget_set_name(caixa, "comprovante");
        gtk_container_set_border_width(GTK_CONTAINER(caixa), 20);
        GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        GtkWidget* selo = gtk_image_new_from_icon_name("emblem-ok-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
        estiloLocal(selo, "color: " + adminToneColor(AdminTone::success) + ";");
        gtk_box_pack_start(GTK_BOX(topo), selo, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(topo),
                           rotulo("comprovante-titulo", t("Comprovante de pagamento"), "font-size: 15pt; font-weight: 700;"),
                           TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa),
                           apagado(rotulo("comprovante-numero", std::string(t("Nº")) + " " + formaDeTexto(c, "numero"),
                                          "font-size: 11pt;")),
                           FALSE, FALSE, 0);
        std::string metodo = formaDeTexto(c, "metodo");
        for (char& ch : metodo) ch = char(g_ascii_toupper(ch));
        gtk_box_pack_start(GTK_BOX(caixa),
                           linhaDoComprovante("comprovante-produto", t("Produto"), formaDeTexto(c, "produto"), false),
                           FALSE, FALSE, 0);
        gtk_box_pack_start(
            GTK_BOX(caixa),
            linhaDoComprovante("comprovante-valor", t("Valor"),
                               formatos::formatarDinheiro(base::campo::inteiro(c, "valor_centavos").value_or(0)), true),
            FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), linhaDoComprovante("comprovante-metodo", t("Forma de pagamento"), metodo, false),
                           FALSE, FALSE, 0);
        gtk_box_pack_start(
            GTK_BOX(caixa),
            linhaDoComprovante("comprovante-pago-em", t("Pago em"),
                               formatos::formatarDataEpoch(base::campo::inteiro(c, "pago_em").value_or(0)), false),
            FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
        GtkWidget* emitente = apagado(rotulo("comprovante-emitente", formaDeTexto(c, "emitente"), "font-size: 10.5pt;"));
        gtk_label_set_line_wrap(GTK_LABEL(emitente), TRUE);
        gtk_box_pack_start(GTK_BOX(caixa), emitente, FALSE, FALSE, 0);

        GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        gtk_box_set_homogeneous(GTK_BOX(botoes), TRUE);
        GtkWidget* copiar = gtk_button_new_with_label(t("Copiar"));
        gtk_widget_set_name(copiar, "comprovante-copiar");
        GtkWidget* fecharBotao = gtk_button_new_with_label(t("Fechar"));
        gtk_widget_set_name(fecharBotao, "comprovante-fechar");
        gtk_style_context_add_class(gtk_widget_get_style_context(fecharBotao), "suggested-action");
        gtk_box_pack_start(GTK_BOX(botoes), copiar, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(botoes), fecharBotao, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), botoes, FALSE, FALSE, 6);
        auto vivo = std::make_shared<WidgetVivo>(origem);
        gtk::aoClicar(copiar, [copiar, texto, fechar, vivo] {
          gtk_clipboard_set_text(gtk_widget_get_clipboard(copiar, GDK_SELECTION_CLIPBOARD), texto.c_str(), -1);
          fechar();
          if (GtkWidget* tela = vivo->get())
            avisarNoTopo(tela, AvisoNoTopo{.texto = t("Comprovante copiado")});
          else
            avisarNoTopo(AvisoNoTopo{.texto = t("Comprovante copiado")});
        });
        gtk::aoClicar(fecharBotao, [fechar] { fechar(); });
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            +[](gpointer b) -> gboolean {
              if (GTK_IS_WIDGET(b)) gtk_widget_grab_focus(GTK_WIDGET(b));
              g_object_unref(b);
              return G_SOURCE_REMOVE;
            },
            g_object_ref(fecharBotao), nullptr);
        return caixa;
      },
      largura::OpcoesDoPainel{.largura = 460, .altura = 440, .dispensavel = true, .nome = "dialogo-comprovante"});
}

GtkWidget* Faturas::linhaDe(const json& f) {
  const std::string status = base::campo::formaDeTexto(f, "status");
  const faturas::Situacao s = faturas::situacao(status);
  const std::string data = formatos::formatarDataEpoch(base::campo::inteiro(f, "criado_em").value_or(0));
  const std::string valor = formatos::formatarDinheiro(base::campo::inteiro(f, "valor_centavos").value_or(0));
  const bool pix = base::campo::formaDeTexto(f, "metodo") == "pix";

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, "fatura");
  estiloLocal(linha, "padding: 6px 12px; border-radius: 10px; border: 1px solid alpha(@theme_fg_color, 0.10);");
  gtk_box_pack_start(GTK_BOX(linha), marcaDoMetodo(pix), FALSE, FALSE, 0);

  GtkWidget* situacao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* icone = gtk_image_new_from_icon_name(s.icone, GTK_ICON_SIZE_MENU);
  estiloLocal(icone, "color: " + s.cor + ";");
  gtk_box_pack_start(GTK_BOX(situacao), icone, FALSE, FALSE, 0);
  GtkWidget* rotuloDaSituacao =
      rotulo("fatura-situacao", largo ? s.rotulo : s.rotulo + " · " + data, "color: " + s.cor + "; font-weight: 600;");
  gtk_label_set_ellipsize(GTK_LABEL(rotuloDaSituacao), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(situacao), rotuloDaSituacao, TRUE, TRUE, 0);

  GtkWidget* rotuloDoValor = rotulo("fatura-valor", valor, "font-weight: 700;");
  gtk_label_set_xalign(GTK_LABEL(rotuloDoValor), 1);
  if (largo) {
    gtk_widget_set_size_request(situacao, 180, -1);
    gtk_box_pack_start(GTK_BOX(linha), situacao, FALSE, FALSE, 0);
    GtkWidget* rotuloDaData = rotulo("fatura-data", data);
    gtk_box_pack_start(GTK_BOX(linha), rotuloDaData, TRUE, TRUE, 0);
    gtk_widget_set_size_request(rotuloDoValor, 140, -1);
  } else {
    gtk_box_pack_start(GTK_BOX(linha), situacao, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), rotuloDoValor, FALSE, FALSE, 0);

  if (faturas::faturaPaga(f)) {
    GtkWidget* ver = gtk::botaoDeIcone("x-office-document-symbolic", "fatura-comprovante", t("Ver comprovante"));
    gtk_widget_set_valign(ver, GTK_ALIGN_CENTER);
    gtk_button_set_relief(GTK_BUTTON(ver), GTK_RELIEF_NONE);
    gtk_widget_set_size_request(ver, 34, 34);
    const std::string id = base::campo::formaDeTexto(f, "id");
    gtk::aoClicar(ver, [this, id] { escopo.disparar(verComprovante(id), "ler o comprovante de uma fatura"); });
    gtk_box_pack_start(GTK_BOX(linha), ver, FALSE, FALSE, 0);
  } else {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(vazio, 34, 34);
    gtk_box_pack_start(GTK_BOX(linha), vazio, FALSE, FALSE, 0);
  }
  atk_object_set_name(gtk_widget_get_accessible(linha), (s.rotulo + ", " + data + ", " + valor).c_str());
  return linha;
}

void Faturas::desenharHistorico() {
  if (!historico) return;
  gtk::esvaziar(historico);
  if (lista.empty()) {
    GtkWidget* vazio = apagado(rotulo("faturas-vazio", t("Nenhuma cobrança ainda. Quando você assinar, tudo aparece aqui.")));
    gtk_label_set_xalign(GTK_LABEL(vazio), 0.5);
    gtk_label_set_justify(GTK_LABEL(vazio), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
    gtk_widget_set_margin_top(vazio, 24);
    gtk_box_pack_start(GTK_BOX(historico), vazio, FALSE, FALSE, 0);
    gtk_widget_show_all(historico);
    return;
  }
  const auto contagens = faturas::contarFaturas(lista);
  GtkWidget* abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(abas, "faturas-abas");
  for (AbaFatura a : faturas::kAbas) {
    const std::string texto = std::string(t(rotuloDaAba(a))) + " (" + std::to_string(contagens.at(a)) + ")";
    GtkWidget* chip = gtk_button_new_with_label(texto.c_str());
    gtk_widget_set_name(chip, nomeDaAba(a));
    gtk_button_set_relief(GTK_BUTTON(chip), GTK_RELIEF_NONE);
    const bool escolhida = a == aba;
    estiloLocal(chip, std::string("border-radius: 16px; padding: 4px 12px; border: 1px solid alpha(@theme_fg_color, 0.15);") +
                          (escolhida ? " background-color: alpha(@theme_selected_bg_color, 0.18); color: "
                                       "@theme_selected_bg_color; font-weight: bold;"
                                     : ""));
    if (escolhida) gtk_style_context_add_class(gtk_widget_get_style_context(chip), "faturas-aba-escolhida");
    gtk_widget_set_focus_on_click(chip, FALSE);
    gtk::aoClicar(chip, [this, a] {
      aba = a;
      mostradas = faturas::kPorVez;
      // Redrawn after the click returns: the chip is destroyed by it.
      g_idle_add_full(
          G_PRIORITY_HIGH_IDLE,
          +[](gpointer d) -> gboolean {
            auto* vivo = static_cast<WidgetVivo*>(d);
            if (GtkWidget* r = vivo->get()) {
              auto* f = static_cast<Faturas*>(g_object_get_data(G_OBJECT(r), "zerezi-faturas"));
              if (f) {
                f->desenharHistorico();
                if (GtkWidget* c = acharFilho(r, nomeDaAba(f->aba))) gtk_widget_grab_focus(c);
              }
            }
            return G_SOURCE_REMOVE;
          },
          new WidgetVivo(raiz), [](gpointer d) { delete static_cast<WidgetVivo*>(d); });
    });
    gtk_box_pack_start(GTK_BOX(abas), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(historico), abas, FALSE, FALSE, 0);

  const std::vector<json> filtradas = faturas::filtrarFaturas(lista, aba);
  if (filtradas.empty()) {
    GtkWidget* nada = apagado(rotulo("faturas-nada-na-aba", t("Nenhuma cobrança nesta situação.")));
    gtk_label_set_xalign(GTK_LABEL(nada), 0.5);
    gtk_widget_set_margin_top(nada, 16);
    gtk_box_pack_start(GTK_BOX(historico), nada, FALSE, FALSE, 0);
    gtk_widget_show_all(historico);
    return;
  }
  if (largo) {
    GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_name(cab, "faturas-cabecalho");
    estiloLocal(cab, "padding: 0 12px; font-size: 10pt; font-weight: 700;");
    GtkWidget* margem = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(margem, 22, -1);
    gtk_box_pack_start(GTK_BOX(cab), margem, FALSE, FALSE, 0);
    GtkWidget* s = apagado(rotulo("faturas-col-situacao", t("SITUAÇÃO")));
    gtk_widget_set_size_request(s, 180, -1);
    gtk_box_pack_start(GTK_BOX(cab), s, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cab), apagado(rotulo("faturas-col-data", t("DATA"))), TRUE, TRUE, 0);
    GtkWidget* v = apagado(rotulo("faturas-col-valor", t("VALOR")));
    gtk_label_set_xalign(GTK_LABEL(v), 1);
    gtk_widget_set_size_request(v, 140, -1);
    gtk_box_pack_start(GTK_BOX(cab), v, FALSE, FALSE, 0);
    GtkWidget* fim = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(fim, 34, -1);
    gtk_box_pack_start(GTK_BOX(cab), fim, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(historico), cab, FALSE, FALSE, 0);
  }
  const std::size_t ate = std::min(mostradas, filtradas.size());
  for (std::size_t i = 0; i < ate; ++i) gtk_box_pack_start(GTK_BOX(historico), linhaDe(filtradas[i]), FALSE, FALSE, 0);
  if (filtradas.size() > ate) {
    const std::string texto = std::string(t("Carregar mais")) + " (" + std::to_string(filtradas.size() - ate) + ")";
    GtkWidget* mais = gtk_button_new_with_label(texto.c_str());
    gtk_widget_set_name(mais, "faturas-mais");
    gtk_widget_set_halign(mais, GTK_ALIGN_CENTER);
    gtk::aoClicar(mais, [this] {
      mostradas += faturas::kPorVez;
      g_idle_add_full(
          G_PRIORITY_HIGH_IDLE,
          +[](gpointer d) -> gboolean {
            auto* vivo = static_cast<WidgetVivo*>(d);
            if (GtkWidget* r = vivo->get())
              if (auto* f = static_cast<Faturas*>(g_object_get_data(G_OBJECT(r), "zerezi-faturas"))) {
                f->desenharHistorico();
                if (GtkWidget* m = acharFilho(r, "faturas-mais")) gtk_widget_grab_focus(m);
              }
            return G_SOURCE_REMOVE;
          },
          new WidgetVivo(raiz), [](gpointer d) { delete static_cast<WidgetVivo*>(d); });
    });
    gtk_box_pack_start(GTK_BOX(historico), mais, FALSE, FALSE, 8);
  } else if (filtradas.size() > faturas::kPorVez) {
    GtkWidget* total = apagado(rotulo("faturas-total", std::to_string(filtradas.size()) + " " + t("cobranças"),
                                      "font-size: 10.5pt;"));
    gtk_label_set_xalign(GTK_LABEL(total), 0.5);
    gtk_box_pack_start(GTK_BOX(historico), total, FALSE, FALSE, 8);
  }
  gtk_widget_show_all(historico);
}

void Faturas::mostrar() {
  if (!raiz) return;
  gtk::esvaziar(corpo);
  historico = nullptr;
  if (carregando) {
    GtkWidget* giro = gtk::giroDeCarregamento("faturas-carregando", t("Carregando"));
    gtk_widget_set_halign(giro, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(giro, 64);
    gtk_box_pack_start(GTK_BOX(corpo), giro, FALSE, FALSE, 0);
  } else if (erro) {
    GtkWidget* r = apagado(rotulo("faturas-erro", *erro));
    gtk_label_set_xalign(GTK_LABEL(r), 0.5);
    gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
    gtk_label_set_selectable(GTK_LABEL(r), TRUE);
    gtk_widget_set_margin_top(r, 64);
    gtk_box_pack_start(GTK_BOX(corpo), r, FALSE, FALSE, 0);
  } else {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
    gtk_box_pack_start(GTK_BOX(coluna), AdminSectionTitle(t("HISTÓRICO")), FALSE, FALSE, 0);
    historico = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(historico, "faturas-historico");
    gtk_box_pack_start(GTK_BOX(coluna), historico, FALSE, FALSE, 0);
    desenharHistorico();
    gtk_box_pack_start(GTK_BOX(corpo), Miolo(coluna, largo ? 1000 : 820), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo);
}

} // namespace

GtkWidget* FaturasPage(AppState& estado, bool embutida) {
  auto* p = new Faturas(estado);
  GtkWidget* barra = conta_extra::cabecalho(t("Faturas"), embutida);
  GtkWidget* atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "faturas-atualizar", t("Atualizar lista"));
  gtk::aoClicar(atualizar, [p] { p->recarregar(); });
  gtk_box_pack_end(GTK_BOX(barra), atualizar, FALSE, FALSE, 0);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->raiz = conta_extra::pagina("faturas_page", barra, p->corpo);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-faturas", p, [](gpointer d) { delete static_cast<Faturas*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<Faturas*>(d)->raiz = nullptr;
                   }),
                   p);
  // The columns and their header only on a wide window; a change of width
  // class redraws the rows once the layout is done.
  g_signal_connect(p->raiz, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer d) {
                     auto* f = static_cast<Faturas*>(d);
                     GtkWidget* topo = gtk_widget_get_toplevel(w);
                     const int l = gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_width(topo)
                                                                 : gtk_widget_get_allocated_width(w);
                     const bool largo = tela::ehLargo(l);
                     if (largo == f->largo) return;
                     f->largo = largo;
                     g_idle_add_full(
                         G_PRIORITY_DEFAULT_IDLE,
                         +[](gpointer v) -> gboolean {
                           auto* vivo = static_cast<WidgetVivo*>(v);
                           if (GtkWidget* r = vivo->get())
                             if (auto* f = static_cast<Faturas*>(g_object_get_data(G_OBJECT(r), "zerezi-faturas")))
                               if (!f->carregando && !f->erro) f->mostrar();
                           return G_SOURCE_REMOVE;
                         },
                         new WidgetVivo(w), [](gpointer v) { delete static_cast<WidgetVivo*>(v); });
                   }),
                   p);
  p->recarregar();
  return p->raiz;
}

void instalarPaginaDeFaturas() {
  PaginasDosAjustes::registrar("faturas", [](AppState& estado, bool embutida) { return FaturasPage(estado, embutida); });
}

} // namespace zerezi
