#include "ui/creditos_page/creditos_page.hpp"

#include <gtk/gtk.h>

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "base/json_campos.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/leitura_da_conta.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

using nlohmann::json;

namespace creditos {

namespace {
std::int64_t inteiro(const json& o, const char* chave) { return base::campo::inteiro(o, chave).value_or(0); }
} // namespace

bool ehCredito(const json& l) { return base::campo::formaDeTexto(l, "tipo") == "credito"; }

std::string tituloDoLancamento(const json& l, const std::function<std::string(const std::string&)>& rotuloDoModelo) {
  const std::string origem = base::campo::texto(l, "origem");
  if (ehCredito(l)) return origem.rfind("recarga", 0) == 0 ? std::string(t("Recarga")) : origem;
  std::string titulo;
  const auto juntar = [&titulo](const std::string& parte) {
    if (parte.empty()) return;
    if (!titulo.empty()) titulo += " · ";
    titulo += parte;
  };
  if (const std::string modelo = base::campo::texto(l, "modelo"); !modelo.empty() && rotuloDoModelo)
    juntar(rotuloDoModelo(modelo));
  if (const std::int64_t tokens = inteiro(l, "entrada") + inteiro(l, "saida"); tokens > 0)
    juntar(std::to_string(tokens) + " tokens");
  if (origem != "app") juntar(origem);
  return titulo.empty() ? std::string(t("Uso")) : titulo;
}

std::string quandoDoLancamento(std::int64_t segundos) {
  const std::time_t instante = std::time_t(segundos);
  std::tm local{};
  localtime_r(&instante, &local);
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02d/%02d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_hour,
                local.tm_min);
  return texto;
}

std::string valorDoLancamento(const json& l) {
  return (ehCredito(l) ? "+" : "\u2212") + formatos::formatarDinheiro(inteiro(l, "centavos"));
}

} // namespace creditos

namespace {

GtkWidget* rotulo(const char* nome, std::string_view texto, std::string_view estilo = {}) {
  GtkWidget* r = gtk_label_new(std::string(texto).c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  if (!estilo.empty()) estiloLocal(r, std::string(estilo));
  return r;
}

GtkWidget* apagado(GtkWidget* w) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label");
  return w;
}

struct Creditos {
  explicit Creditos(AppState& e) : estado(e) {}

  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* corpo = nullptr;

  bool carregando = true;
  std::optional<std::string> erro;
  std::optional<json> resposta;
  std::uint64_t carga = 0; // the newest load; older ones drop their answer

  ContextoDaContaApi contexto;
  base::EscopoDeTarefas escopo;

  void recarregar() { escopo.disparar(carregar(), "ler os créditos da conta"); }
  base::Tarefa<void> carregar();
  void mostrar();
  std::int64_t saldo() const {
    return resposta ? base::campo::inteiro(*resposta, "saldo_centavos").value_or(0) : 0;
  }
  GtkWidget* cartaoDoSaldo() const;
  GtkWidget* linhaDe(const json& l) const;
  GtkWidget* falha() const;
};

base::Tarefa<void> Creditos::carregar() {
  const std::uint64_t minha = ++carga;
  carregando = true;
  erro.reset();
  mostrar();
  json nova;
  std::optional<std::string> falhou;
  auto leitura = lerDaContaEmUso(
      estado, contexto, "Entre na sua conta Zerezi para ver seus créditos.",
      [](const ZiVidu& c) { return c.creditos(); }, [this, minha] { return raiz && minha == carga; }, nova, falhou);
  if (!co_await std::move(leitura)) co_return;
  carregando = false;
  if (falhou)
    erro = *falhou;
  else
    resposta = std::move(nova);
  mostrar();
}

GtkWidget* Creditos::cartaoDoSaldo() const {
  const std::int64_t s = saldo();
  const bool negativo = s < 0;
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(cartao, negativo ? "creditos-saldo-negativo" : "creditos-saldo");
  estiloLocal(cartao, std::string("padding: 16px 18px; border-radius: 14px; background-color: ") +
                          (negativo ? "alpha(@error_color, 0.14);" : "alpha(#4a90e2, 0.14);"));
  gtk_box_pack_start(GTK_BOX(cartao), apagado(rotulo("creditos-saldo-rotulo", t("Saldo"), "font-size: 11pt;")), FALSE,
                     FALSE, 0);
  const std::string valor = formatos::formatarDinheiro(s);
  GtkWidget* v = rotulo("creditos-saldo-valor", valor,
                        std::string("font-size: 26pt; font-weight: 800;") + (negativo ? " color: @error_color;" : ""));
  gtk_label_set_selectable(GTK_LABEL(v), TRUE);
  gtk_box_pack_start(GTK_BOX(cartao), v, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(cartao), (std::string(t("Saldo")) + ": " + valor).c_str());
  return cartao;
}

GtkWidget* Creditos::linhaDe(const json& l) const {
  const bool credito = creditos::ehCredito(l);
  AppState& e = estado;
  const std::string titulo =
      creditos::tituloDoLancamento(l, [&e](const std::string& modelo) { return motorDeTurnos(e).rotuloDoModelo(modelo); });
  const std::string quando = creditos::quandoDoLancamento(base::campo::inteiro(l, "quando").value_or(0));
  const std::string valor = creditos::valorDoLancamento(l);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, credito ? "lancamento-credito" : "lancamento-uso");
  estiloLocal(linha, "padding: 8px 10px;");
  GtkWidget* icone = gtk_image_new_from_icon_name(credito ? "list-add-symbolic" : "list-remove-symbolic",
                                                  GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, "lancamento-icone");
  estiloLocal(icone, credito ? "color: @theme_selected_bg_color; border-radius: 50%; border: 1.5px solid "
                               "@theme_selected_bg_color; padding: 2px;"
                             : "color: alpha(@theme_fg_color, 0.55); border-radius: 50%; border: 1.5px solid "
                               "alpha(@theme_fg_color, 0.35); padding: 2px;");
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = rotulo("lancamento-titulo", titulo, "font-weight: 600;");
  gtk_label_set_ellipsize(GTK_LABEL(t1), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(t1), TRUE);
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), apagado(rotulo("lancamento-quando", quando, "font-size: 10.5pt;")), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  GtkWidget* v = rotulo("lancamento-valor", valor,
                        credito ? "font-weight: 700; color: @theme_selected_bg_color;" : "font-weight: 700;");
  gtk_label_set_xalign(GTK_LABEL(v), 1);
  gtk_widget_set_valign(v, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), v, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(linha), (titulo + ", " + quando + ", " + valor).c_str());
  return linha;
}

GtkWidget* Creditos::falha() const {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(caixa, "creditos-falha");
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(caixa, 64);
  GtkWidget* nuvem = gtk_image_new_from_icon_name("network-offline-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(nuvem), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), nuvem, FALSE, FALSE, 0);
  GtkWidget* r = apagado(rotulo("creditos-erro", erro.value_or("")));
  gtk_label_set_xalign(GTK_LABEL(r), 0.5);
  gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(r), 60);
  gtk_label_set_selectable(GTK_LABEL(r), TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  GtkWidget* denovo = gtk_button_new_with_label(t("Tentar de novo"));
  gtk_widget_set_name(denovo, "creditos-tentar");
  gtk_widget_set_halign(denovo, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(denovo), "suggested-action");
  auto* eu = const_cast<Creditos*>(this);
  gtk::aoClicar(denovo, [eu] { eu->recarregar(); });
  gtk_box_pack_start(GTK_BOX(caixa), denovo, FALSE, FALSE, 0);
  return caixa;
}

void Creditos::mostrar() {
  if (!raiz) return;
  gtk::esvaziar(corpo);
  if (carregando) {
    GtkWidget* giro = gtk::giroDeCarregamento("creditos-carregando", t("Carregando"));
    gtk_widget_set_halign(giro, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(giro, 64);
    gtk_box_pack_start(GTK_BOX(corpo), giro, FALSE, FALSE, 0);
  } else if (erro) {
    gtk_box_pack_start(GTK_BOX(corpo), falha(), FALSE, FALSE, 0);
  } else {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
    gtk_box_pack_start(GTK_BOX(coluna), cartaoDoSaldo(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna),
                       rotulo("creditos-como-titulo", t("Como o crédito é usado"), "font-size: 13pt; font-weight: 700;"),
                       FALSE, FALSE, 8);
    GtkWidget* como = apagado(rotulo(
        "creditos-como-texto",
        t("Enquanto a cota do seu plano dura, ela é usada primeiro e o crédito nem é tocado. Quando ela acaba, a "
          "conversa continua e o consumo passa a sair daqui. Pela chave de API, fora do aplicativo, o gasto sai sempre "
          "do crédito — nunca do plano.")));
    gtk_label_set_line_wrap(GTK_LABEL(como), TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), como, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), rotulo("creditos-extrato-titulo", t("Extrato"), "font-size: 13pt; font-weight: 700;"),
                       FALSE, FALSE, 8);
    GtkWidget* extrato = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(extrato, "creditos-extrato");
    const json* lancamentos = resposta ? base::campo::membro(*resposta, "lancamentos") : nullptr;
    std::size_t linhas = 0;
    if (lancamentos && lancamentos->is_array())
      for (const auto& l : *lancamentos)
        if (l.is_object()) {
          gtk_box_pack_start(GTK_BOX(extrato), linhaDe(l), FALSE, FALSE, 0);
          ++linhas;
        }
    if (linhas == 0) {
      GtkWidget* nada = apagado(rotulo("creditos-vazio", t("Nada gasto ainda.")));
      gtk_label_set_xalign(GTK_LABEL(nada), 0.5);
      gtk_widget_set_margin_top(nada, 12);
      gtk_box_pack_start(GTK_BOX(extrato), nada, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(coluna), extrato, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), Miolo(coluna, 880), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo);
}

} // namespace

GtkWidget* CreditosPage(AppState& estado, bool embutida) {
  auto* p = new Creditos(estado);
  GtkWidget* barra = conta_extra::cabecalho(t("Créditos"), embutida);
  // The desktop's form of pulling the list down.
  GtkWidget* atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "creditos-atualizar", t("Atualizar"));
  gtk::aoClicar(atualizar, [p] { p->recarregar(); });
  gtk_box_pack_end(GTK_BOX(barra), atualizar, FALSE, FALSE, 0);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->raiz = conta_extra::pagina("creditos_page", barra, p->corpo);
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-creditos", p, [](gpointer d) { delete static_cast<Creditos*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<Creditos*>(d)->raiz = nullptr;
                   }),
                   p);
  p->recarregar();
  return p->raiz;
}

void instalarPaginaDeCreditos() {
  PaginasDosAjustes::registrar("creditos",
                               [](AppState& estado, bool embutida) { return CreditosPage(estado, embutida); });
}

} // namespace zerezi
