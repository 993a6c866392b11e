// The panel's questions: confirming a saved reply or a macro, and the date
// and time of a postponement.
#include <ctime>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/atendimento_da_conversa_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atendimento_da_conversa {

namespace {

using Json = nlohmann::ordered_json;

std::string a(std::string_view texto) { return textoAtendimento(texto, Idioma::atual()); }

GtkWidget* botaoComNome(const char* nome, const std::string& rotulo) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome);
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
  return b;
}

struct Botoes {
  GtkWidget* nao;
  GtkWidget* sim;
};

// The dialog's last row, at its end: "Cancelar" and the suggested action.
Botoes botoesDoFim(GtkWidget* caixa, const char* nomeNao, const char* nomeSim, const std::string& rotuloSim) {
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  GtkWidget* nao = botaoComNome(nomeNao, a("Cancelar"));
  GtkWidget* sim = botaoComNome(nomeSim, rotuloSim);
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  gtk_box_pack_start(GTK_BOX(botoes), nao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), sim, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);
  return {nao, sim};
}

GtkWidget* titulo(const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  estilizar(l, "label { font-weight: bold; font-size: 16px; }");
  return l;
}

std::string corpoDoRecurso(const ValorJson& recurso, bool macro, const std::vector<PessoaAtendimentoConversa>& pessoas,
                           const std::optional<RetratoAtendimento>& retrato) {
  const Json& r = recurso.json();
  const std::string idioma = Idioma::atual();
  if (macro) {
    std::string linhas;
    if (r.contains("acoes") && r["acoes"].is_array())
      for (const auto& acao : r["acoes"]) {
        if (!linhas.empty()) linhas += "\n";
        linhas += linhaDaAcao(ValorJson(acao), retrato ? *retrato : RetratoAtendimento{}, pessoas, idioma);
      }
    return linhas;
  }
  const std::string texto = r.contains("texto") && r["texto"].is_string() ? r["texto"].get<std::string>() : "";
  const std::size_t anexos = r.contains("anexos") && r["anexos"].is_array() ? r["anexos"].size() : 0;
  return texto + "\n" + a("Anexos cadastrados") + ": " + std::to_string(anexos) + "\n" +
         a("A resposta e os anexos serão enviados ao contato.");
}

struct Confirmacao {
  PortaAtendimentoConversa* porta = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  ValorJson recurso;
  bool macro = false;
  std::vector<PessoaAtendimentoConversa> pessoas;
  std::function<void(bool)> escolher;
  GtkWidget* caixa = nullptr;
  ~Confirmacao() {
    if (porta && ouvinte) porta->removerOuvinte(ouvinte);
  }
};

void montarConfirmacao(Confirmacao& c) {
  gtk::esvaziar(c.caixa);
  if (!c.porta->atual()) {
    GtkWidget* l = gtk_label_new(a("A conta mudou. Abra novamente.").c_str());
    gtk_widget_set_name(l, "atendimento-confirmar-conta-mudou");
    gtk_box_pack_start(GTK_BOX(c.caixa), l, TRUE, TRUE, 0);
    gtk_widget_show_all(c.caixa);
    return;
  }
  gtk_box_pack_start(GTK_BOX(c.caixa),
                     titulo(a(c.macro ? "Aplicar esta sequência?" : "Enviar resposta pronta?")), FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* corpo = gtk_label_new(corpoDoRecurso(c.recurso, c.macro, c.pessoas, c.porta->retrato()).c_str());
  gtk_widget_set_name(corpo, "atendimento-confirmar-texto");
  gtk_label_set_xalign(GTK_LABEL(corpo), 0);
  gtk_label_set_yalign(GTK_LABEL(corpo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_selectable(GTK_LABEL(corpo), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  gtk_box_pack_start(GTK_BOX(c.caixa), rolagem, TRUE, TRUE, 0);
  const auto [nao, sim] =
      botoesDoFim(c.caixa, "atendimento-confirmar-cancelar", "atendimento-confirmar-executar", a("Executar"));
  Confirmacao* cru = &c;
  gtk::aoClicar(nao, [cru] { cru->escolher(false); });
  gtk::aoClicar(sim, [cru] { cru->escolher(true); });
  gtk_widget_show_all(c.caixa);
  gtk_widget_grab_focus(sim);
}

std::tm hoje() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Days since the epoch of a civil date, for comparing dates only.
std::int64_t diaCivil(int ano, int mes, int dia) {
  ano -= mes <= 2;
  const std::int64_t era = (ano >= 0 ? ano : ano - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(ano - era * 400);
  const unsigned doy = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

base::Tarefa<bool> confirmarRecurso(PortaAtendimentoConversa& porta, ValorJson recurso, bool macro,
                                    std::vector<PessoaAtendimentoConversa> pessoas) {
  auto c = std::make_shared<Confirmacao>();
  c->porta = &porta;
  c->recurso = std::move(recurso);
  c->macro = macro;
  c->pessoas = std::move(pessoas);
  largura::OpcoesDoPainel o;
  o.largura = 480;
  o.altura = 360;
  o.nome = "atendimento-confirmar";
  auto escolha = largura::escolherNoPainel<bool>(
      [c](std::function<void(bool)> escolher, std::function<void()>) -> GtkWidget* {
        c->escolher = std::move(escolher);
        c->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
        g_object_set(c->caixa, "margin", 18, nullptr);
        g_object_set_data_full(G_OBJECT(c->caixa), "zerezi-confirmacao", new std::shared_ptr<Confirmacao>(c),
                               +[](gpointer d) { delete static_cast<std::shared_ptr<Confirmacao>*>(d); });
        std::weak_ptr<Confirmacao> fraco = c;
        c->ouvinte = c->porta->adicionarOuvinte([fraco] {
          if (auto s = fraco.lock()) montarConfirmacao(*s);
        });
        montarConfirmacao(*c);
        return c->caixa;
      },
      o);
  const auto r = co_await std::move(escolha);
  co_return r.value_or(false);
}

base::Tarefa<std::optional<std::array<int, 3>>> escolherData() {
  const std::tm h = hoje();
  const std::int64_t primeiro = diaCivil(h.tm_year + 1900, h.tm_mon + 1, h.tm_mday);
  largura::OpcoesDoPainel o;
  o.largura = 360;
  o.altura = 380;
  o.nome = "atendimento-escolher-data";
  auto escolha = largura::escolherNoPainel<std::array<int, 3>>(
      [h, primeiro](std::function<void(std::array<int, 3>)> escolher, std::function<void()> fechar) -> GtkWidget* {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
        g_object_set(caixa, "margin", 16, nullptr);
        gtk_box_pack_start(GTK_BOX(caixa), titulo(a("Escolher data e hora")), FALSE, FALSE, 0);
        GtkWidget* cal = gtk_calendar_new();
        gtk_widget_set_name(cal, "atendimento-data");
        atk_object_set_name(gtk_widget_get_accessible(cal), a("Escolher data e hora").c_str());
        gtk_calendar_select_month(GTK_CALENDAR(cal), static_cast<guint>(h.tm_mon), static_cast<guint>(h.tm_year + 1900));
        gtk_calendar_select_day(GTK_CALENDAR(cal), static_cast<guint>(h.tm_mday));
        gtk_box_pack_start(GTK_BOX(caixa), cal, TRUE, TRUE, 0);
        const auto [nao, ok] = botoesDoFim(caixa, "atendimento-data-cancelar", "atendimento-data-ok", a("OK"));
        // Only today and the 30 days after it can be taken.
        auto dentro = [cal, primeiro]() {
          guint ano = 0, mes = 0, dia = 0;
          gtk_calendar_get_date(GTK_CALENDAR(cal), &ano, &mes, &dia);
          const auto d = diaCivil(static_cast<int>(ano), static_cast<int>(mes) + 1, static_cast<int>(dia));
          return std::pair{d >= primeiro && d <= primeiro + 30, std::array<int, 3>{static_cast<int>(ano),
                                                                                 static_cast<int>(mes) + 1,
                                                                                 static_cast<int>(dia)}};
        };
        auto* conferir = new std::function<void()>([ok, dentro] { gtk_widget_set_sensitive(ok, dentro().first); });
        g_signal_connect_data(cal, "day-selected", G_CALLBACK(+[](GtkCalendar*, gpointer d) {
                                (*static_cast<std::function<void()>*>(d))();
                              }),
                              conferir, +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                              GConnectFlags(0));
        g_signal_connect(cal, "month-changed", G_CALLBACK(+[](GtkCalendar* c, gpointer) {
                           g_signal_emit_by_name(c, "day-selected");
                         }),
                         nullptr);
        gtk::aoClicar(nao, fechar);
        gtk::aoClicar(ok, [dentro, escolher] {
          const auto [valida, data] = dentro();
          if (valida) escolher(data);
        });
        gtk_widget_show_all(caixa);
        return caixa;
      },
      o);
  auto r = co_await std::move(escolha);
  co_return r;
}

base::Tarefa<std::optional<std::pair<int, int>>> escolherHora() {
  const std::tm h = hoje();
  largura::OpcoesDoPainel o;
  o.largura = 300;
  o.altura = 200;
  o.nome = "atendimento-escolher-hora";
  auto escolha = largura::escolherNoPainel<std::pair<int, int>>(
      [h](std::function<void(std::pair<int, int>)> escolher, std::function<void()> fechar) -> GtkWidget* {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
        g_object_set(caixa, "margin", 16, nullptr);
        gtk_box_pack_start(GTK_BOX(caixa), titulo(a("Escolher data e hora")), FALSE, FALSE, 0);
        GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_widget_set_halign(linha, GTK_ALIGN_CENTER);
        GtkWidget* hora = gtk_spin_button_new_with_range(0, 23, 1);
        GtkWidget* minuto = gtk_spin_button_new_with_range(0, 59, 1);
        gtk_widget_set_name(hora, "atendimento-hora");
        gtk_widget_set_name(minuto, "atendimento-minuto");
        atk_object_set_name(gtk_widget_get_accessible(hora), a("h").c_str());
        atk_object_set_name(gtk_widget_get_accessible(minuto), a("min").c_str());
        for (GtkWidget* s : {hora, minuto}) {
          gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(s), TRUE);
          gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(s), TRUE);
          gtk_entry_set_width_chars(GTK_ENTRY(s), 2);
        }
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(hora), h.tm_hour);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(minuto), h.tm_min);
        gtk_box_pack_start(GTK_BOX(linha), hora, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(":"), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(linha), minuto, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), linha, TRUE, TRUE, 0);
        const auto [nao, ok] = botoesDoFim(caixa, "atendimento-hora-cancelar", "atendimento-hora-ok", a("OK"));
        gtk::aoClicar(nao, fechar);
        gtk::aoClicar(ok, [hora, minuto, escolher] {
          gtk_spin_button_update(GTK_SPIN_BUTTON(hora));
          gtk_spin_button_update(GTK_SPIN_BUTTON(minuto));
          escolher({gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(hora)),
                    gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(minuto))});
        });
        gtk_widget_show_all(caixa);
        return caixa;
      },
      o);
  auto r = co_await std::move(escolha);
  co_return r;
}

} // namespace zerezi::atendimento_da_conversa
