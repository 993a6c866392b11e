#include "mensagens/telas/balao_de_mensagem.hpp"

#include <gtk/gtk.h>

#include <atk/atk.h>

#include <cstdio>
#include <utility>

#include "base/tarefa.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/acoes_conversa_textos.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/midia_do_balao.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/balao_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/texto_da_conversa.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace balao_de_mensagem_detalhe {

void instalarEstilo() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "box.msg-nota { background-color: #FEF6D8; border-radius: 10px; padding: 8px 12px;"
      " border: 1px solid alpha(#A16207, 0.25); }"
      " box.msg-nota.escura { background-color: #4A3A12; }"
      " box.msg-nota label.msg-nota-titulo { font-size: 11.5px; font-weight: 600; }"
      " box.msg-citada { border-left: 3px solid #25D366; background-color: alpha(@theme_fg_color, 0.05);"
      " border-radius: 4px; padding: 4px 8px; }"
      " box.msg-citada label { font-size: 12px; color: alpha(@theme_fg_color, 0.75); }"
      " label.msg-rotulo { font-size: 11.5px; font-weight: bold; color: @theme_selected_bg_color; }"
      " label.msg-vazia { font-style: italic; color: alpha(@theme_fg_color, 0.6); }"
      " label.msg-erro { font-size: 11.5px; color: #D32F2F; }"
      " label.msg-hora, box.msg-rodape label { font-size: 11px; color: alpha(@theme_fg_color, 0.6); }"
      " box.msg-rodape image.secundaria { color: alpha(@theme_fg_color, 0.6); }"
      " box.msg-rodape image.azul { color: #34B7F1; }"
      " box.msg-rodape image.vermelha { color: #D32F2F; }"
      " box.msg-rodape image.segundo { margin-left: -9px; }"
      " label.msg-ocultada { font-style: italic; color: alpha(@theme_fg_color, 0.7); }");
}

void classe(GtkWidget* w, const char* c) { gtk_style_context_add_class(gtk_widget_get_style_context(w), c); }

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_name(a, acessivel.c_str());
}

GtkWidget* rotulo(const std::string& texto, const char* cls = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  if (cls) classe(l, cls);
  return l;
}

GtkWidget* textoSelecionavel(const std::string& texto) {
  GtkWidget* l = rotulo(texto);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  return l;
}

// The hidden text of a moderated message, shown only on request.
GtkWidget* conteudoOcultado(const std::string& id, const std::string& texto) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, ("ocultada-" + id).c_str());
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(t("Mensagem ocultada (conteúdo impróprio)"), "msg-ocultada"), FALSE,
                     FALSE, 0);
  GtkWidget* botao = gtk_button_new_with_label(t("Ver mensagem"));
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  nomear(botao, "ocultada-ver-" + id, t("Ver mensagem"));
  gtk_box_pack_start(GTK_BOX(linha), botao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  GtkWidget* revelado = textoSelecionavel(texto);
  gtk_widget_set_name(revelado, ("ocultada-texto-" + id).c_str());
  gtk_widget_set_no_show_all(revelado, TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), revelado, FALSE, FALSE, 0);
  gtk::aoClicar(botao, [botao, revelado] {
    const bool mostrar = !gtk_widget_get_visible(revelado);
    gtk_widget_set_visible(revelado, mostrar);
    const std::string r = mostrar ? t("Ocultar") : t("Ver mensagem");
    gtk_button_set_label(GTK_BUTTON(botao), r.c_str());
    if (AtkObject* a = gtk_widget_get_accessible(botao)) atk_object_set_name(a, r.c_str());
  });
  return caixa;
}

GtkWidget* notaInterna(const MensagemMsg& m) {
  GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  classe(card, "msg-nota");
  if (gtk::temaEscuro()) classe(card, "escura");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  const std::string titulo = std::string(t("Nota interna")) + " · " + (m.porNome.empty() ? std::string(t("Você")) : m.porNome);
  GtkWidget* tit = rotulo(titulo, "msg-nota-titulo");
  gtk_widget_set_name(tit, "nota-titulo");
  gtk_box_pack_start(GTK_BOX(topo), tit, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(topo), rotulo(horaCurtaDe(m.ts), "msg-hora"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(card), topo, FALSE, FALSE, 0);
  GtkWidget* texto = textoSelecionavel(m.texto);
  gtk_widget_set_name(texto, "nota-texto");
  gtk_box_pack_start(GTK_BOX(card), texto, FALSE, FALSE, 0);
  GtkWidget* miolo = Miolo(card, 520);
  gtk_widget_set_margin_top(miolo, 6);
  gtk_widget_set_margin_bottom(miolo, 6);
  nomear(miolo, "nota-" + m.id, titulo + ": " + m.texto);
  gtk_widget_show_all(miolo);
  return miolo;
}

GtkWidget* tique(const std::string& status) {
  const TiqueDoStatus t = tiqueDoStatus(status);
  const char* cor = t.cor == CorDoTique::azul ? "azul" : t.cor == CorDoTique::vermelha ? "vermelha" : "secundaria";
  auto imagem = [&] {
    GtkWidget* im = gtk_image_new_from_icon_name(t.icone.data(), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(im), t.tamanho);
    classe(im, cor);
    return im;
  };
  GtkWidget* i = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(i), imagem(), FALSE, FALSE, 0);
  if (t.duplo) {
    GtkWidget* segundo = imagem();
    classe(segundo, "segundo");
    gtk_box_pack_start(GTK_BOX(i), segundo, FALSE, FALSE, 0);
  }
  gtk_widget_set_name(i, "msg-tique");
  if (AtkObject* a = gtk_widget_get_accessible(i)) atk_object_set_name(a, status.empty() ? "sent" : status.c_str());
  return i;
}

struct Balao {
  std::shared_ptr<ContextoConversaMensagens> contexto;
  DadosDoBalao dados;
  AcoesDoBalao acoes;
  GtkWidget* widget = nullptr;
  std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
};

base::Tarefa<void> abrirMenu(std::shared_ptr<Balao> b, largura::Ponto ponto) {
  const auto entradas = entradasDoMenuDoBalao(b->dados.mensagem, b->dados.fixada, b->acoes);
  if (entradas.empty() || !b->widget) co_return;
  std::vector<largura::ItemNoPonteiro<std::string>> itens;
  for (const auto& e : entradas) {
    const char* icone = e.valor == "fixar"        ? "view-pin-symbolic"
                        : e.valor == "encaminhar" ? "mail-forward-symbolic"
                        : e.valor == "reagir"     ? "face-smile-symbolic"
                        : e.valor == "responder"  ? "mail-reply-sender-symbolic"
                                                  : "edit-copy-symbolic";
    itens.push_back({icone, false, e.texto, e.valor});
  }
  auto vivo = b->vivo;
  GtkWidget* w = b->widget;
  auto escolha = co_await largura::menuNoPonteiro<std::string>(w, ponto, std::move(itens));
  if (!escolha || !*vivo) co_return;
  const AcoesDoBalao& a = b->acoes;
  if (*escolha == "fixar" && a.fixar) {
    a.fixar();
  } else if (*escolha == "encaminhar" && a.encaminhar) {
    a.encaminhar();
  } else if (*escolha == "reagir") {
    if (a.reagirNoPonto)
      a.reagirNoPonto(ponto);
    else if (a.reagir)
      a.reagir();
  } else if (*escolha == "responder" && a.responder) {
    a.responder();
  } else if (*escolha == "copiar") {
    GtkClipboard* c = gtk_widget_get_clipboard(w, GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(c, b->dados.mensagem.texto.c_str(), int(b->dados.mensagem.texto.size()));
  }
}

GtkWidget* rodape(const MensagemMsg& m, bool fixada, const AutorDoBalao& autor) {
  GtkWidget* r = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  classe(r, "msg-rodape");
  gtk_widget_set_name(r, ("msg-rodape-" + m.id).c_str());
  if (fixada) {
    GtkWidget* pino = gtk_image_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(pino), 12);
    classe(pino, "secundaria");
    gtk_widget_set_name(pino, "msg-fixada");
    gtk_box_pack_start(GTK_BOX(r), pino, FALSE, FALSE, 0);
  }
  if (!m.minhaReacao.empty()) gtk_box_pack_start(GTK_BOX(r), gtk_label_new(m.minhaReacao.c_str()), FALSE, FALSE, 0);
  if (!m.reacao.empty()) gtk_box_pack_start(GTK_BOX(r), gtk_label_new(m.reacao.c_str()), FALSE, FALSE, 0);
  if (autor.daIa) gtk_box_pack_start(GTK_BOX(r), gtk_label_new((std::string("🤖 ") + t("IA")).c_str()), FALSE, FALSE, 0);
  if (m.origem == "eco") gtk_box_pack_start(GTK_BOX(r), gtk_label_new(t("pelo celular")), FALSE, FALSE, 0);
  GtkWidget* hora = gtk_label_new(horaCurtaDe(m.ts).c_str());
  gtk_widget_set_name(hora, "msg-hora");
  gtk_box_pack_start(GTK_BOX(r), hora, FALSE, FALSE, 0);
  if (autor.saida) gtk_box_pack_start(GTK_BOX(r), tique(m.status), FALSE, FALSE, 0);
  return r;
}

GtkWidget* conteudo(const std::shared_ptr<Balao>& b) {
  const MensagemMsg& m = b->dados.mensagem;
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  if (!m.respondeA.empty()) {
    GtkWidget* cit = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    classe(cit, "msg-citada");
    const std::string previa = b->dados.citada ? b->dados.citada->previa() : t("Mensagem citada");
    GtkWidget* l = rotulo(previa);
    gtk_label_set_lines(GTK_LABEL(l), 2);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(cit), l, FALSE, FALSE, 0);
    nomear(cit, "citada-" + m.id, previa);
    gtk_box_pack_start(GTK_BOX(col), cit, FALSE, FALSE, 0);
  }
  if (!m.midiaId.empty() && b->contexto && b->contexto->controle) {
    if (auto conta = b->contexto->conta())
      gtk_box_pack_start(GTK_BOX(col), MidiaDoBalao(b->contexto->controle, m, *conta), FALSE, FALSE, 0);
  }
  const std::string meta = rotuloDoTipoMeta(m.tipo);
  if (!meta.empty()) {
    GtkWidget* l = rotulo(meta, "msg-rotulo");
    gtk_widget_set_name(l, ("mensagens-rotulo-" + m.tipo).c_str());
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  if (m.tipo == "template") {
    GtkWidget* l = rotulo(t("Modelo"), "msg-rotulo");
    gtk_widget_set_name(l, "mensagens-rotulo-template");
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  if (m.conteudoOcultado()) {
    gtk_box_pack_start(GTK_BOX(col), conteudoOcultado(m.id, m.texto), FALSE, FALSE, 0);
  } else if (!m.texto.empty()) {
    GtkWidget* tx = TextoDaConversa(m.tipo == "location" ? "📍 " + m.texto : m.texto);
    gtk_box_pack_start(GTK_BOX(col), tx, FALSE, FALSE, 0);
  }
  if (m.texto.empty() && m.midiaId.empty() && meta.empty()) {
    GtkWidget* l = rotulo(t("Mensagem que o Zerezi ainda não mostra"), "msg-vazia");
    gtk_widget_set_name(l, "msg-sem-previa");
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  if (b->acoes.verificarEnvio) {
    const std::string r = textoEnvioSite("Verificar envio");
    GtkWidget* v = gtk_button_new();
    GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(fila), gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(fila), gtk_label_new(r.c_str()), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(v), fila);
    gtk_button_set_relief(GTK_BUTTON(v), GTK_RELIEF_NONE);
    gtk_widget_set_halign(v, GTK_ALIGN_START);
    nomear(v, "verificar-" + m.id, r);
    std::weak_ptr<Balao> fraco = b;
    gtk::aoClicar(v, [fraco] {
      if (auto bb = fraco.lock(); bb && bb->acoes.verificarEnvio) bb->acoes.verificarEnvio();
    });
    gtk_box_pack_start(GTK_BOX(col), v, FALSE, FALSE, 0);
  }
  if (!m.erro.empty()) {
    GtkWidget* l = rotulo(m.erro, "msg-erro");
    gtk_widget_set_name(l, ("msg-erro-" + m.id).c_str());
    gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  }
  return col;
}

} // namespace balao_de_mensagem_detalhe

std::string horaCurtaDe(std::int64_t ts) {
  GDateTime* d = g_date_time_new_from_unix_local(ts);
  if (!d) return {};
  char b[8];
  std::snprintf(b, sizeof b, "%02d:%02d", g_date_time_get_hour(d), g_date_time_get_minute(d));
  g_date_time_unref(d);
  return b;
}

std::string rotuloDoTipoMeta(const std::string& tipo) {
  if (tipo == "story_resposta") return t("Resposta ao seu story");
  if (tipo == "story_mencao") return t("Mencionou você no story");
  if (tipo == "compartilhado") return t("Compartilhou uma publicação");
  return {};
}

TiqueDoStatus tiqueDoStatus(const std::string& status) {
  if (status == "read") return {"object-select-symbolic", 15, CorDoTique::azul, true};
  if (status == "delivered") return {"object-select-symbolic", 15, CorDoTique::secundaria, true};
  if (status == "sending" || status == "uncertain") return {"alarm-symbolic", 13, CorDoTique::secundaria, false};
  if (status == "failed") return {"dialog-error-symbolic", 15, CorDoTique::vermelha, false};
  return {"object-select-symbolic", 15, CorDoTique::secundaria, false};
}

AutorDoBalao autorDoBalao(const MensagemMsg& m, const std::string& nomeDaConversa, const std::string& contaPropria) {
  AutorDoBalao a;
  const std::string autor = m.autorEfetivo();
  if (autor == "ia") {
    a.nome = m.porNome.empty() ? t("IA") : m.porNome;
    a.idDaCor = "ia";
    a.saida = a.daIa = a.mostrarNome = true;
  } else if (autor == "humano") {
    a.nome = m.porNome.empty() ? t("Você") : m.porNome;
    a.idDaCor = m.porId;
    a.saida = true;
    a.mostrarNome = !m.porId.empty() && m.porId != contaPropria;
  } else {
    a.nome = nomeDaConversa;
    a.idDaCor = m.porId;
  }
  return a;
}

PermissoesDoBalao permissoesDoBalao(const MensagemMsg& m, bool podeResponder, const Mensageiro* mensageiro,
                                    const ContaMensageiro* conta, std::int64_t janelaS, bool siteChatwoot) {
  PermissoesDoBalao p;
  p.responder = podeResponder && !m.interna;
  p.fixar = !m.interna && !m.conteudoOcultado();
  p.encaminhar = podeResponder && mensageiro && mensageiro->podeEncaminhar(m);
  p.reagir = mensageiro && conta && mensageiro->podeReagir(*conta, m) && janelaS >= 1;
  p.verificarEnvio = siteChatwoot && podeResponder && (m.status == "sending" || m.status == "uncertain");
  return p;
}

std::vector<EntradaDoMenuDoBalao> entradasDoMenuDoBalao(const MensagemMsg& m, bool fixada, const AcoesDoBalao& a) {
  std::vector<EntradaDoMenuDoBalao> r;
  namespace act = acoes_conversa_textos;
  if (a.fixar)
    r.push_back({"fixar", act::textoAcaoMensagem(fixada ? "Desafixar neste aparelho" : "Fixar neste aparelho")});
  if (a.encaminhar) r.push_back({"encaminhar", act::textoAcaoMensagem("Encaminhar")});
  if (a.reagir || a.reagirNoPonto) r.push_back({"reagir", act::textoAcaoMensagem("Reagir")});
  if (a.responder) r.push_back({"responder", t("Responder")});
  if (!m.texto.empty() && !m.conteudoOcultado()) r.push_back({"copiar", t("Copiar")});
  return r;
}

GtkWidget* BalaoDeMensagem(std::shared_ptr<ContextoConversaMensagens> contexto, DadosDoBalao dados,
                           AcoesDoBalao acoes) {
  using namespace balao_de_mensagem_detalhe;
  instalarEstilo();
  if (dados.mensagem.interna) {
    GtkWidget* n = notaInterna(dados.mensagem);
    return n;
  }
  auto b = std::make_shared<Balao>();
  b->contexto = std::move(contexto);
  b->dados = std::move(dados);
  b->acoes = std::move(acoes);
  const MensagemMsg& m = b->dados.mensagem;
  const std::string propria =
      b->contexto && b->contexto->controle ? b->contexto->controle->alvo().contaZerezi : std::string();
  const AutorDoBalao autor = autorDoBalao(m, b->dados.nomeDaConversa, propria);

  OpcoesDoBalaoDaConversa o;
  o.conteudo = conteudo(b);
  o.minha = autor.saida;
  o.inicioDoBloco = b->dados.iniciaBloco;
  o.daIa = autor.daIa;
  o.mostrarNome = autor.mostrarNome;
  o.nome = autor.nome;
  o.idDaCor = autor.idDaCor;
  o.corDoAutor = [](const std::string& chave) { return visual_mensagens::corDoContato(chave); };
  if (autor.daIa) o.foto = AvatarDaIa(28);
  o.rodape = rodape(m, b->dados.fixada, autor);
  std::weak_ptr<Balao> fraco = b;
  auto abrir = [fraco](largura::Ponto p) {
    if (auto bb = fraco.lock()) base::disparar(abrirMenu(bb, p), "menu da mensagem");
  };
  o.abrirAcoesNoPonto = abrir;
  o.aoClicarComDireito = abrir;
  GtkWidget* w = BalaoDaConversa(std::move(o));
  b->widget = w;
  nomear(w, "msg-" + m.id, (autor.nome.empty() ? std::string() : autor.nome + ": ") + m.previa());
  // The bubble's state lives as long as its widget.
  auto* dono = new std::shared_ptr<Balao>(b);
  g_object_set_data_full(G_OBJECT(w), "balao-de-mensagem", dono, [](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Balao>*>(d);
    *(*p)->vivo = false;
    (*p)->widget = nullptr;
    delete p;
  });
  return w;
}

} // namespace zerezi
