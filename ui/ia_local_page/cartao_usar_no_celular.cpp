// The card that lets paired phones use this computer's local AI, and the
// pairing dialog that shows the one-time invite as a QR code.
#include "ui/ia_local_page/cartao_usar_no_celular.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "equipe/equipe_estado.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/pecas/desenho_do_qr.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace cartao_usar_no_celular {

std::vector<std::string> linhasDeEstado(const EntradasDasLinhas& e) {
  std::vector<std::string> l;
  if (e.usarNoCelular && !e.iaLigada) l.emplace_back("Ligue a IA local acima para os aparelhos usarem.");
  if (e.ativa && !e.naRede) l.emplace_back("Na sua conta: os aparelhos pareados podem ligar a IA local.");
  if (e.ativa && e.comPorta) l.emplace_back("Na rede de casa: pronto");
  if (e.ativa && e.conectado) l.emplace_back("Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)");
  if (e.ativa && !e.comConta) l.emplace_back("Para usar fora de casa, entre na sua conta Zerezi neste PC.");
  if (e.ativa && e.comConta && !e.conectado) l.emplace_back("Fora de casa: conectando…");
  return l;
}

std::string quando(std::int64_t visto, std::int64_t agora) {
  if (visto <= 0) return t("nunca");
  const std::int64_t d = agora - visto;
  if (d < 60'000) return t("agora");
  if (d < 3'600'000) return preencher(t("há {n} min"), {{"n", std::to_string(d / 60'000)}});
  if (d < 86'400'000) return preencher(t("há {n} h"), {{"n", std::to_string(d / 3'600'000)}});
  return preencher(t("há {n} dias"), {{"n", std::to_string(d / 86'400'000)}});
}

Contagem contagem(std::int64_t expira, std::int64_t agora) {
  const std::int64_t s = (expira - agora) / 1000;
  if (s < 1) return {};
  const std::int64_t m = std::clamp<std::int64_t>(s / 60, 0, 99);
  const std::int64_t r = std::clamp<std::int64_t>(s % 60, 0, 59);
  return {false, std::to_string(m) + ":" + (r < 10 ? "0" : "") + std::to_string(r)};
}

} // namespace cartao_usar_no_celular

namespace cartao_usar_no_celular_local {

using namespace cartao_usar_no_celular;

std::int64_t agoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void estilo(GtkWidget* w, const std::string& css) {
  static std::map<std::string, GtkCssProvider*> folhas;
  GtkCssProvider*& p = folhas[css];
  if (!p) {
    p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  }
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* texto(const std::string& s, const char* css = nullptr, const char* nome = nullptr) {
  GtkWidget* r = gtk_label_new(s.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (css) estilo(r, css);
  if (nome) gtk_widget_set_name(r, nome);
  return r;
}

constexpr const char* kMiudo = "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }";

GtkWidget* chave(const std::string& nome, const std::string& rotulo, bool valor, bool ativo) {
  GtkWidget* s = gtk_switch_new();
  gtk_widget_set_name(s, nome.c_str());
  gtk_switch_set_active(GTK_SWITCH(s), valor);
  gtk_widget_set_sensitive(s, ativo);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(s), rotulo.c_str());
  return s;
}

void aoMudar(GtkWidget* s, std::function<void(bool)> f) {
  auto* dono = new std::function<void(bool)>(std::move(f));
  g_signal_connect_data(
      s, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
        (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(GTK_SWITCH(o)));
      }),
      dono, +[](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); }, GConnectFlags{});
}

// A title, a subtitle under it and a switch at the row's end.
GtkWidget* linhaComChave(const std::string& titulo, const std::string& sub, GtkWidget* s) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(col), texto(titulo, "label { font-weight: 600; }"), FALSE, FALSE, 0);
  if (!sub.empty()) gtk_box_pack_start(GTK_BOX(col), texto(sub, kMiudo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), col, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), s, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* botao(const std::string& nome, const std::string& rotulo, const char* icone = nullptr) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  return b;
}

// A modal question with "Cancelar" and a filled confirming button named
// `nomeDoBotao`; true only when that button answered.
base::Tarefa<bool> confirmar(GtkWidget* origem, std::string titulo, std::string corpo, std::string rotulo,
                             std::string nomeDoBotao) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, (nomeDoBotao + "-dialogo").c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  gtk_box_pack_start(GTK_BOX(area), texto(titulo, "label { font-weight: bold; font-size: 15px; }"), FALSE, FALSE, 0);
  GtkWidget* c = texto(corpo);
  gtk_label_set_max_width_chars(GTK_LABEL(c), 48);
  gtk_box_pack_start(GTK_BOX(area), c, FALSE, FALSE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, (nomeDoBotao + "-cancelar").c_str());
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(d), rotulo.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(ok, nomeDoBotao.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
  gtk_widget_show_all(area);
  const int r = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return r == GTK_RESPONSE_ACCEPT;
}

// ---- the card ----

struct Cartao {
  PonteDoPc* ponte;
  bool iaLigada;
  bool ocupado = false;
  GtkWidget* quadro = nullptr; // nullptr once destroyed
  GtkWidget* corpo = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  PonteDoPc::Id novos = 0;
  guint agendado = 0;
  // Shared with the tasks the card starts: they check it before touching it.
  std::shared_ptr<Cartao*> vivo;
};

void refazer(Cartao& c);

// Rebuilt at the next idle moment: a switch is never destroyed inside its
// own signal, and a burst of changes makes one build.
void agendar(Cartao& c) {
  if (c.agendado || !c.quadro) return;
  c.agendado = g_idle_add(+[](gpointer d) -> gboolean {
    auto* c = static_cast<Cartao*>(d);
    c->agendado = 0;
    refazer(*c);
    return G_SOURCE_REMOVE;
  }, &c);
}

base::Tarefa<void> alternar(std::shared_ptr<Cartao*> vivo, bool valor) {
  Cartao& c = **vivo;
  PonteDoPc& ponte = *c.ponte;
  const bool ia = c.iaLigada;
  c.ocupado = true;
  agendar(c);
  // The card keeps no error of its own: the switch shows what the bridge holds.
  std::exception_ptr erro;
  try {
    auto mudar = ponte.definirUsarNoCelular(valor, ia);
    co_await std::move(mudar);
  } catch (...) {
    erro = std::current_exception();
  }
  if (*vivo) {
    (*vivo)->ocupado = false;
    agendar(**vivo);
  }
  if (erro) std::rethrow_exception(erro);
}

base::Tarefa<void> parear(std::shared_ptr<Cartao*> vivo) {
  PonteDoPc& ponte = *(*vivo)->ponte;
  auto pedir = ponte.novoConvite();
  ConviteDaPonte convite = co_await std::move(pedir);
  if (!*vivo) co_return;
  auto fechou = std::make_shared<base::Sinal>();
  abrirDialogoDoQr((*vivo)->quadro, ponte, convite, [fechou] { fechou->disparar(); });
  co_await fechou->esperar();
  // The code on screen no longer pairs.
  ponte.cancelarConvites();
}

base::Tarefa<void> revogar(std::shared_ptr<Cartao*> vivo, std::string id, std::string nome) {
  PonteDoPc& ponte = *(*vivo)->ponte;
  auto pergunta = confirmar((*vivo)->quadro, t("Revogar acesso?"),
                            preencher(t("\"{nome}\" deixa de usar a IA deste PC na hora. Para voltar, será preciso "
                                        "parear de novo."),
                                      {{"nome", nome}}),
                            t("Revogar"), "ponte-revogar-confirmar");
  const bool sim = co_await std::move(pergunta);
  if (!sim) co_return;
  auto tirar = ponte.revogar(std::move(id));
  co_await std::move(tirar);
}

GtkWidget* linhaDoAparelho(Cartao& c, const AparelhoPareado& a, std::int64_t agora) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(linha, ("ponte-aparelho-" + a.id).c_str());
  GtkWidget* icone = gtk_image_new_from_icon_name("phone-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(col), texto(a.nome, "label { font-weight: 600; }"), FALSE, FALSE, 0);
  std::string visto = preencher(t("visto {quando}"), {{"quando", quando(a.visto, agora)}});
  if (a.via == "casa") visto += std::string(" · ") + t("na rede de casa");
  else if (a.via == "nuvem") visto += std::string(" · ") + t("pela internet");
  gtk_box_pack_start(GTK_BOX(col), texto(visto, kMiudo, ("ponte-visto-" + a.id).c_str()), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), col, TRUE, TRUE, 0);
  GtkWidget* tirar = botao("ponte-revogar-" + a.id, t("Revogar"));
  atk_object_set_name(gtk_widget_get_accessible(tirar),
                      (std::string(t("Revogar")) + " " + a.nome).c_str());
  gtk_widget_set_valign(tirar, GTK_ALIGN_CENTER);
  gtk::aoClicar(tirar, [vivo = c.vivo, id = a.id, nome = a.nome] {
    if (*vivo) base::disparar(revogar(vivo, id, nome), "revogar um aparelho da ponte");
  });
  gtk_box_pack_end(GTK_BOX(linha), tirar, FALSE, FALSE, 0);
  return linha;
}

void montar(Cartao& c) {
  PonteDoPc& p = *c.ponte;
  GtkWidget* col = c.corpo;
  const bool ativa = p.ativa();

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name("phone-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, ativa ? "ponte-icone-ativa" : "ponte-icone");
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 20);
  estilo(icone, ativa ? "image { color: #16A34A; }" : "image { color: alpha(@theme_fg_color, 0.45); }");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = texto(t("Usar no celular"), "label { font-weight: bold; font-size: 16px; }");
  gtk_widget_set_valign(titulo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  GtkWidget* principal = chave("ponte-usar-no-celular", t("Usar no celular"), p.usarNoCelular(), !c.ocupado);
  aoMudar(principal, [vivo = c.vivo](bool v) {
    if (*vivo && v != (*vivo)->ponte->usarNoCelular())
      base::disparar(alternar(vivo, v), "ligar ou desligar o uso no celular");
  });
  gtk_box_pack_end(GTK_BOX(topo), principal, FALSE, FALSE, 0);
  if (c.ocupado) {
    GtkWidget* giro = gtk_spinner_new();
    gtk_widget_set_name(giro, "ponte-ocupado");
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_box_pack_end(GTK_BOX(topo), giro, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(col), topo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(col),
                     texto(t("Seu celular conversa com a IA deste PC: em casa pelo Wi-Fi e, fora de casa, pela sua "
                             "conta Zerezi. Tudo cifrado ponta a ponta; o nosso servidor só repassa, não lê e não "
                             "guarda a conversa. Só aparelhos que você parear têm acesso."),
                           kMiudo),
                     FALSE, FALSE, 0);

  const EscutaDoPc* escuta = p.escuta();
  EntradasDasLinhas e{.usarNoCelular = p.usarNoCelular(),
                      .iaLigada = c.iaLigada,
                      .ativa = ativa,
                      .naRede = p.naRede(),
                      .comConta = p.comConta(),
                      .comPorta = p.portaEmUso().has_value(),
                      .conectado = escuta && escuta->conectado()};
  for (const std::string& l : linhasDeEstado(e))
    gtk_box_pack_start(GTK_BOX(col), texto(t(l.c_str()), "label { font-weight: 600; }", ("ponte-linha-" + l).c_str()),
                       FALSE, FALSE, 0);

  if (!p.usarNoCelular()) return;

  GtkWidget* parearBotao = botao("ponte-parear", t("Parear celular"), "view-grid-symbolic");
  gtk_widget_set_sensitive(parearBotao, ativa);
  gtk_widget_set_halign(parearBotao, GTK_ALIGN_START);
  gtk::aoClicar(parearBotao, [vivo = c.vivo] {
    if (*vivo) base::disparar(parear(vivo), "parear um celular");
  });
  gtk_box_pack_start(GTK_BOX(col), parearBotao, FALSE, FALSE, 0);

  GtkWidget* remoto =
      chave("ponte-controle-remoto", t("Ligar e desligar pelos aparelhos"), p.controleRemoto(), !c.ocupado);
  aoMudar(remoto, [vivo = c.vivo](bool v) {
    if (!*vivo || v == (*vivo)->ponte->controleRemoto()) return;
    base::disparar((*vivo)->ponte->definirControleRemoto(v, (*vivo)->iaLigada), "mudar o controle remoto da ponte");
  });
  gtk_box_pack_start(GTK_BOX(col),
                     linhaComChave(t("Ligar e desligar pelos aparelhos"),
                                   t("Com a IA local desligada, este PC fica só na sua conta, sem porta aberta, para "
                                     "a Web e o celular pareados ligarem a IA de longe e verem o hardware."),
                                   remoto),
                     FALSE, FALSE, 0);

  GtkWidget* cabeca = texto(t("Aparelhos com acesso"), "label { font-weight: bold; }");
  gtk_widget_set_margin_top(cabeca, 6);
  gtk_box_pack_start(GTK_BOX(col), cabeca, FALSE, FALSE, 0);
  if (p.aparelhos().empty()) {
    gtk_box_pack_start(GTK_BOX(col),
                       texto(t("Nenhum ainda. Toque em \"Parear celular\" e leia o QR com o Zerezi no celular."),
                             kMiudo, "ponte-aparelhos-vazio"),
                       FALSE, FALSE, 0);
  } else {
    const std::int64_t agora = agoraMs();
    for (const AparelhoPareado& a : p.aparelhos()) gtk_box_pack_start(GTK_BOX(col), linhaDoAparelho(c, a, agora), FALSE, FALSE, 0);
  }

  const auto& equipes = EquipeEstado::instance().equipes();
  if (equipes.empty()) return;
  gtk_box_pack_start(GTK_BOX(col), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(col), texto(t("Equipes"), "label { font-weight: bold; }"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col),
                     texto(t("Quando você é o host de uma conversa da equipe e escolhe \"PC do host\", a fila dos "
                             "membros roda neste PC — só para as equipes marcadas aqui. PC desligado: a fila pausa "
                             "e oferece a nuvem."),
                           kMiudo),
                     FALSE, FALSE, 0);
  // Team requests come through the account's relay as they are: say so.
  gtk_box_pack_start(GTK_BOX(col),
                     texto(t("Pedidos da equipe passam pela conta sem criptografia de ponta a ponta."),
                           "label { font-size: 12px; color: #B45309; }", "ponte-equipes-sem-cifra"),
                     FALSE, FALSE, 0);
  for (const ResumoEquipe& eq : equipes) {
    GtkWidget* s = chave("ponte-equipe-" + eq.id, eq.nome, p.equipes().count(eq.id) > 0, true);
    aoMudar(s, [vivo = c.vivo, id = eq.id](bool v) {
      if (!*vivo || v == ((*vivo)->ponte->equipes().count(id) > 0)) return;
      base::disparar((*vivo)->ponte->definirEquipe(id, v), "mudar uma equipe da ponte");
    });
    gtk_box_pack_start(GTK_BOX(col), linhaComChave(eq.nome, "", s), FALSE, FALSE, 0);
  }
}

void refazer(Cartao& c) {
  if (!c.quadro) return;
  // The focused control is found again by its name in the new build.
  std::string foco;
  GtkWidget* topo = gtk_widget_get_toplevel(c.quadro);
  if (GTK_IS_WINDOW(topo))
    if (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topo)); f && gtk_widget_is_ancestor(f, c.corpo))
      foco = gtk_widget_get_name(f);
  gtk::esvaziar(c.corpo);
  montar(c);
  gtk_widget_show_all(c.corpo);
  if (!foco.empty()) {
    std::function<GtkWidget*(GtkWidget*)> achar = [&](GtkWidget* w) -> GtkWidget* {
      if (foco == gtk_widget_get_name(w)) return w;
      if (!GTK_IS_CONTAINER(w)) return nullptr;
      GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
      GtkWidget* achado = nullptr;
      for (GList* l = filhos; l && !achado; l = l->next) achado = achar(GTK_WIDGET(l->data));
      g_list_free(filhos);
      return achado;
    };
    if (GtkWidget* w = achar(c.corpo)) gtk_widget_grab_focus(w);
  }
}

// ---- the pairing dialog ----

struct Dialogo {
  PonteDoPc* ponte;
  ConviteDaPonte convite;
  GtkWidget* janela = nullptr; // nullptr once destroyed
  GtkWidget* corpo = nullptr;
  GtkWidget* copiar = nullptr;
  GtkWidget* origem = nullptr; // weak
  std::optional<std::size_t> aparelhosAntes;
  guint relogio = 0;
  std::function<void()> aoFechar;
};

void montarDialogo(Dialogo& d) {
  gtk::esvaziar(d.corpo);
  const Contagem c = contagem(d.convite.x, agoraMs());
  GtkWidget* dica = texto(t("No celular, abra o Zerezi › Ajustes › IA do meu PC › Parear com o PC e aponte a câmera "
                            "para o desenho."));
  gtk_label_set_justify(GTK_LABEL(dica), GTK_JUSTIFY_CENTER);
  gtk_label_set_xalign(GTK_LABEL(dica), 0.5);
  gtk_label_set_max_width_chars(GTK_LABEL(dica), 40);
  gtk_box_pack_start(GTK_BOX(d.corpo), dica, FALSE, FALSE, 0);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  estilo(caixa, "box { background-color: #FFFFFF; border-radius: 14px; padding: 12px; }");
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, 260, 260);
  if (!c.vencido) {
    gtk_widget_set_name(area, "ponte-qr");
    auto* qr = new std::string(d.convite.paraQr());
    g_object_set_data_full(G_OBJECT(area), "ponte-texto-do-qr", qr,
                           +[](gpointer p) { delete static_cast<std::string*>(p); });
    atk_object_set_name(gtk_widget_get_accessible(area), t("Código QR para parear o celular"));
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                       auto* s = static_cast<std::string*>(g_object_get_data(G_OBJECT(w), "ponte-texto-do-qr"));
                       const double lado = std::min(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
                       if (!desenharQr(cr, *s, lado)) {
                         cairo_set_source_rgb(cr, 1, 1, 1);
                         cairo_paint(cr);
                       }
                       return TRUE;
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(caixa), area, FALSE, FALSE, 0);
  } else {
    gtk_widget_set_name(area, "ponte-qr-vencido");
    GtkWidget* fundo = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(fundo), area);
    GtkWidget* venceu = texto(t("Este QR venceu."), "label { color: #000000; font-weight: 600; }", "ponte-qr-venceu");
    gtk_widget_set_halign(venceu, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(venceu, GTK_ALIGN_CENTER);
    gtk_overlay_add_overlay(GTK_OVERLAY(fundo), venceu);
    gtk_box_pack_start(GTK_BOX(caixa), fundo, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(d.corpo), caixa, FALSE, FALSE, 0);

  GtkWidget* vale = texto(c.vencido ? std::string(t("Feche e gere outro."))
                                    : preencher(t("Vale por {tempo} e uma vez só."), {{"tempo", c.tempo}}),
                          kMiudo, "ponte-validade");
  gtk_label_set_xalign(GTK_LABEL(vale), 0.5);
  gtk_box_pack_start(GTK_BOX(d.corpo), vale, FALSE, FALSE, 0);
  gtk_widget_show_all(d.corpo);
  if (d.copiar) gtk_widget_set_visible(d.copiar, !c.vencido);
}

gboolean tique(gpointer dado) {
  auto& d = *static_cast<Dialogo*>(dado);
  if (!d.janela) return G_SOURCE_REMOVE;
  const std::size_t agora = d.ponte->aparelhos().size();
  if (!d.aparelhosAntes) d.aparelhosAntes = agora;
  if (agora > *d.aparelhosAntes) {
    // A device has paired: the dialog closes itself.
    d.relogio = 0;
    gtk_widget_destroy(d.janela);
    return G_SOURCE_REMOVE;
  }
  montarDialogo(d);
  return G_SOURCE_CONTINUE;
}

} // namespace cartao_usar_no_celular_local

namespace cartao_usar_no_celular {

GtkWidget* abrirDialogoDoQr(GtkWidget* origem, PonteDoPc& ponte, const ConviteDaPonte& convite,
                            std::function<void()> aoFechar) {
  using namespace cartao_usar_no_celular_local;
  auto* d = new Dialogo{&ponte, convite};
  d->aoFechar = std::move(aoFechar);
  GtkWidget* j = gtk_dialog_new();
  d->janela = j;
  gtk_widget_set_name(j, "ponte-dialogo-qr");
  gtk_window_set_title(GTK_WINDOW(j), t("Parear celular"));
  gtk_window_set_modal(GTK_WINDOW(j), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(j), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(j), TRUE);
  }
  if (origem) {
    d->origem = origem;
    g_object_add_weak_pointer(G_OBJECT(origem), reinterpret_cast<gpointer*>(&d->origem));
  }
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(j));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  // A window shown without decorations has no title bar.
  GtkWidget* cabeca = texto(t("Parear celular"), "label { font-weight: bold; font-size: 15px; }", "ponte-dialogo-qr-titulo");
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0.5);
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_width(GTK_SCROLLED_WINDOW(rolagem), 340);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  d->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_add(GTK_CONTAINER(rolagem), d->corpo);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  d->copiar = botao("ponte-copiar-codigo", t("Copiar código para a Web"), "edit-copy-symbolic");
  gtk_dialog_add_action_widget(GTK_DIALOG(j), d->copiar, GTK_RESPONSE_NONE);
  gtk::aoClicar(d->copiar, [d] {
    const std::string qr = d->convite.paraQr();
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), qr.c_str(), static_cast<int>(qr.size()));
    if (!d->janela) return;
    AvisoNoTopo a;
    a.texto = t("Código copiado. Cole na Web do Zerezi › IA local.");
    avisarNoTopo(d->origem ? d->origem : d->janela, std::move(a));
  });
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(j), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "ponte-fechar-qr");
  // The copy button answers nothing: only the others close the dialog.
  g_signal_connect(j, "response", G_CALLBACK(+[](GtkDialog* dlg, int r, gpointer) {
                     if (r != GTK_RESPONSE_NONE) gtk_widget_destroy(GTK_WIDGET(dlg));
                   }),
                   nullptr);
  g_signal_connect(j, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
                     auto* d = static_cast<Dialogo*>(dado);
                     d->janela = nullptr;
                     if (d->relogio) g_source_remove(d->relogio);
                     d->relogio = 0;
                     if (d->origem) g_object_remove_weak_pointer(G_OBJECT(d->origem), reinterpret_cast<gpointer*>(&d->origem));
                     auto f = std::move(d->aoFechar);
                     delete d;
                     if (f) f();
                   }),
                   d);
  montarDialogo(*d);
  d->relogio = g_timeout_add_seconds(1, tique, d);
  gtk_widget_show_all(j);
  montarDialogo(*d);
  gtk_window_present(GTK_WINDOW(j));
  return j;
}

} // namespace cartao_usar_no_celular

GtkWidget* CartaoUsarNoCelular(PonteDoPc& ponte, bool iaLigada) {
  using namespace cartao_usar_no_celular_local;
  auto* c = new Cartao{&ponte, iaLigada};
  c->vivo = std::make_shared<Cartao*>(c);
  GtkWidget* quadro = gtk_frame_new(nullptr);
  c->quadro = quadro;
  gtk_widget_set_name(quadro, "ia-local-usar-no-celular");
  estilo(quadro, "frame > border { border-radius: 16px; border: 1px solid alpha(@borders, 0.6); }");
  c->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(c->corpo), 16);
  gtk_container_add(GTK_CONTAINER(quadro), c->corpo);
  c->ouvinte = ponte.adicionarOuvinte([c] { agendar(*c); });
  c->novos = ponte.ouvirNovosAparelhos([c](const std::string& nome) {
    if (!c->quadro || !gtk_widget_get_mapped(c->quadro)) return;
    AvisoNoTopo a;
    a.texto = preencher(t("Novo aparelho com acesso: {nome}"), {{"nome", nome}});
    avisarNoTopo(c->quadro, std::move(a));
  });
  g_signal_connect(quadro, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
                     auto* c = static_cast<Cartao*>(dado);
                     c->ponte->removerOuvinte(c->ouvinte);
                     c->ponte->pararDeOuvirNovosAparelhos(c->novos);
                     if (c->agendado) g_source_remove(c->agendado);
                     *c->vivo = nullptr;
                     c->quadro = nullptr;
                     delete c;
                   }),
                   c);
  montar(*c);
  gtk_widget_show_all(quadro);
  return quadro;
}

} // namespace zerezi
