// The connections tab: one row per provider, the provider's sheet, its
// status line, the wait for a browser authorisation, and connect/disconnect.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/familias/projetos_remotos.hpp"
#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/canais_bot.hpp"
#include "mensagens/canais/chat_do_site.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/conta_extra/conectores_oficiais.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/habilidades/conexoes_apoio.hpp"
#include "ui/habilidades/estado_habilidades.hpp"
#include "ui/mensagem/midias/obsidian_cartao.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

const std::map<std::string, const char*>& tabelaDeIcones() {
  static const std::map<std::string, const char*> t{
      {"internet", "system-search-symbolic"},
      {"visao", "image-x-generic-symbolic"},
      {"memoria", "user-info-symbolic"},
      {"audio", "audio-input-microphone-symbolic"},
      {"google_agenda", "x-office-calendar-symbolic"},
      {"google_contatos", "x-office-address-book-symbolic"},
      {"google_gmail", "mail-unread-symbolic"},
      {"google_tarefas", "object-select-symbolic"},
      {"google_drive", "x-office-document-symbolic"},
      {"google_docs", "x-office-document-symbolic"},
      {"email_privado", "mail-send-symbolic"},
      {"database_read", "drive-harddisk-symbolic"},
      {"google_sheets", "x-office-spreadsheet-symbolic"},
      {"microsoft_excel", "x-office-spreadsheet-symbolic"},
      {"google_slides", "x-office-presentation-symbolic"},
      {"microsoft_powerpoint", "x-office-presentation-symbolic"},
      {"microsoft_word", "accessories-text-editor-symbolic"},
      {"github", "folder-remote-symbolic"},
      {"meta_paginas", "system-users-symbolic"},
      {"cloudflare", "weather-overcast-symbolic"},
      {"facebook", "network-workgroup-symbolic"},
      {"instagram", "network-workgroup-symbolic"},
  };
  return t;
}

// The provider's mark in its tile; no logos are shipped, so icons stand in.
std::vector<const char*> marcasDoProvedor(const std::string& nome) {
  if (nome == "GitHub") return {EstadoHabilidades::icone("github")};
  if (nome == "Meta") return {"user-available-symbolic"};
  if (nome == "Facebook e Instagram")
    return {EstadoHabilidades::icone("facebook"), EstadoHabilidades::icone("meta_paginas")};
  if (nome == "Bancos de dados") return {EstadoHabilidades::icone("database_read")};
  if (nome.rfind("Google", 0) == 0) return {"goa-panel-symbolic"};
  return {"mail-message-new-symbolic"};
}

GtkWidget* tileDoProvedor(const std::string& nome) {
  GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(tile, 34, 34);
  gtk_widget_set_valign(tile, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(tile), "conexao-marca");
  const auto marcas = marcasDoProvedor(nome);
  for (const char* m : marcas) {
    GtkWidget* img = gtk_image_new_from_icon_name(m, GTK_ICON_SIZE_BUTTON);
    gtk_image_set_pixel_size(GTK_IMAGE(img), marcas.size() > 1 ? 14 : 20);
    gtk_box_pack_start(GTK_BOX(tile), img, TRUE, TRUE, 0);
  }
  atk_object_set_name(gtk_widget_get_accessible(tile), nome.c_str());
  return tile;
}

const char* corpoDaConfirmacao(const std::string& nome) {
  if (nome.rfind("Google", 0) == 0)
    return "A IA perde o acesso à sua Agenda, Tarefas, Contatos, Gmail e Drive. A sua conta do Zerezi e as suas "
           "conversas não mudam, e você pode conectar de novo a qualquer hora — é assim que se renova o acesso "
           "quando o Google o revoga.";
  if (nome == "GitHub")
    return "O Zerezi perde o acesso aos repositórios e a instalação do GitHub App é removida das contas "
           "conectadas. Código, issues e pull requests existentes não são apagados.";
  if (nome == "E-mail privado")
    return "A IA perde o acesso à caixa IMAP e ao envio SMTP. Nenhum e-mail é apagado do servidor e você pode "
           "conectar novamente.";
  if (nome == "Bancos de dados")
    return "A IA perde o acesso de leitura ao banco. Nenhuma tabela ou dado é alterado, e você pode conectar "
           "novamente quando quiser.";
  return "As conversas deste número saem da caixa Mensagens deste e dos outros aparelhos, e a equipe perde o "
         "acesso. A sua conta do Zerezi não muda, e dá para conectar de novo.";
}

std::string textoDe(const nlohmann::ordered_json& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The objects of the list `chave` of every catalogue entry with `id`.
std::vector<ValorJson> objetosDaLista(const std::vector<ValorJson>& catalogo, const char* id, const char* chave) {
  std::vector<ValorJson> r;
  for (const auto& e : catalogo) {
    if (textoDaHabilidade(e, "id") != id) continue;
    const auto& j = e.json();
    auto it = j.find(chave);
    if (it == j.end() || !it->is_array()) continue;
    for (const auto& x : *it)
      if (x.is_object()) r.emplace_back(x);
  }
  return r;
}

bool algumPodeMais(const std::vector<ValorJson>& catalogo, const char* id) {
  for (const auto& e : catalogo)
    if (textoDaHabilidade(e, "id") == id && flagDaHabilidade(e, "pode_conectar_mais")) return true;
  return false;
}

// A press on a flat button holding a row opens what the row stands for.
GtkWidget* botaoDaLinha(const std::string& nome, const std::string& acessivel, GtkWidget* conteudo) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_container_add(GTK_CONTAINER(b), conteudo);
  atk_object_set_name(gtk_widget_get_accessible(b), acessivel.c_str());
  return b;
}

} // namespace

const char* EstadoHabilidades::icone(const std::string& id) {
  const auto& t = tabelaDeIcones();
  auto it = t.find(id);
  return it == t.end() ? "application-x-addon-symbolic" : it->second;
}

void EstadoHabilidades::preencherAbaConexoes(GtkWidget* caixa, const std::vector<ValorJson>& visiveis,
                                              bool mostrarChatDoSite) {
  const bool semBusca = base::aparar(busca()).empty();
  auto por = [caixa](GtkWidget* w) {
    gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    gtk_widget_show_all(w);
  };
  // The channels' cards in named holders, so the tab's order can be read.
  auto cartao = [](const char* nome, GtkWidget* conteudo) {
    GtkWidget* w = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(w, nome);
    gtk_box_pack_start(GTK_BOX(w), conteudo, FALSE, FALSE, 0);
    return w;
  };
  if (semBusca || corresponde("LINE LINE WORKS Telegram Mensagens")) por(cartao("conexoes-canais-bot", CanaisBot()));
  bool chatPosto = false;
  for (const auto& g : porProvedor(visiveis)) {
    por(linhaDeConexao(g));
    if (g.nome == "Facebook e Instagram" && mostrarChatDoSite && !chatPosto) {
      por(cartao("conexoes-chat-do-site", ChatDoSiteCartao()));
      chatPosto = true;
    }
  }
  if (mostrarChatDoSite && !chatPosto) por(cartao("conexoes-chat-do-site", ChatDoSiteCartao()));
  if (!semBusca) return;
  por(ConectoresOficiais(app));
  // The card may call back after the page is gone.
  std::weak_ptr<int> vida = vidaDasConexoes_;
  por(ObsidianCartao([this, vida] {
    if (vida.lock() && montada()) repintar();
  }));
}

GtkWidget* EstadoHabilidades::linhaDeConexao(const GrupoDeProvedor& grupo) {
  conexoes::instalarCss();
  const std::string nome = grupo.nome;
  const std::string chave = chaveDoProvedor(nome);
  const bool conectado = grupo.conectado();

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(linha, ("conexao-" + nome).c_str());
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), fila, FALSE, FALSE, 0);

  GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(miolo), tileDoProvedor(nome), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* negrito = g_markup_printf_escaped("<b>%s</b>", nome.c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), negrito);
  g_free(negrito);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(titulo), TRUE);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);

  std::string sub;
  if (auto it = estadosDeConexao.find(chave); it != estadosDeConexao.end())
    sub = it->second;
  else if (!grupo.conta.empty())
    sub = grupo.conta;
  else
    sub = std::to_string(grupo.itens.size()) + " " + t("recursos");
  GtkWidget* subtitulo = gtk_label_new(sub.c_str());
  gtk_widget_set_name(subtitulo, ("conexao-subtitulo-" + nome).c_str());
  gtk_label_set_xalign(GTK_LABEL(subtitulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(subtitulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(subtitulo), TRUE);
  auto* estilo = gtk_widget_get_style_context(subtitulo);
  gtk_style_context_add_class(estilo, "small");
  auto erro = errosDeConexao.find(chave);
  if (erro != errosDeConexao.end() && erro->second)
    gtk_style_context_add_class(estilo, "conexao-erro");
  else if (conectado)
    gtk_style_context_add_class(estilo, "conexao-ok");
  else
    gtk_style_context_add_class(estilo, "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), subtitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(miolo), textos, TRUE, TRUE, 0);

  GtkWidget* abrir = botaoDaLinha("conexao-abrir-" + nome, nome + ": " + sub, miolo);
  gtk::aoClicar(abrir, [this, grupo] { escopo.disparar(fichaDoProvedor(grupo), "abrir a ficha de um provedor"); });
  gtk_box_pack_start(GTK_BOX(fila), abrir, TRUE, TRUE, 0);

  GtkWidget* acao = nullptr;
  if (conectado) {
    const std::string dica = t(rotuloDesconectar(nome).c_str());
    acao = gtk::botaoDeIcone("emblem-ok-symbolic", ("conexao-desconectar-" + nome).c_str(), dica.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(acao), "conexao-ok");
    gtk::aoClicar(acao, [this, nome] { escopo.disparar(desconectarProvedor(nome), "desconectar um provedor"); });
  } else if (grupo.faltaConectar && provedorConectavel(nome)) {
    const std::string dica = t(rotuloConectar(nome, conectando).c_str());
    acao = gtk::botaoDeIcone("insert-link-symbolic", ("conexao-conectar-" + nome).c_str(), dica.c_str());
    gtk::aoClicar(acao, [this, nome] { escopo.disparar(conectarProvedor(nome), "conectar um provedor"); });
  }
  if (acao) {
    gtk_widget_set_valign(acao, GTK_ALIGN_CENTER);
    gtk_widget_set_sensitive(acao, !conectando);
    gtk_box_pack_end(GTK_BOX(fila), acao, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  return linha;
}

namespace {

// Respostas of the provider's sheet.
enum RespostaDaFicha { conectarNaFicha = 1, outroWhatsapp, outraPagina, desconectarNaFicha };

// The sheet's switches, while it is open.
struct FichaAberta {
  GtkWidget* dialogo = nullptr;
  std::vector<std::pair<std::string, GtkWidget*>> chaves; // entry id, switch
};

} // namespace

base::Tarefa<void> EstadoHabilidades::fichaDoProvedor(GrupoDeProvedor grupo) {
  if (!montada()) co_return;
  const std::string nome = grupo.nome;
  const bool conectado = grupo.conectado();
  GtkWidget* corpo = nullptr;
  GtkWidget* d = conexoes::novoDialogo(raiz, "ficha-provedor", nome, 520, &corpo);
  auto ficha = std::make_shared<FichaAberta>();
  ficha->dialogo = d;
  g_signal_connect_data(
      d, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) { static_cast<std::shared_ptr<FichaAberta>*>(p)->get()->dialogo = nullptr; }),
      new std::shared_ptr<FichaAberta>(ficha),
      +[](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<FichaAberta>*>(p); }, GConnectFlags(0));

  GtkWidget* situacao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* sinal = gtk_image_new_from_icon_name(conectado ? "emblem-ok-symbolic" : "network-offline-symbolic",
                                                  GTK_ICON_SIZE_BUTTON);
  if (conectado) gtk_style_context_add_class(gtk_widget_get_style_context(sinal), "conexao-ok");
  atk_object_set_name(gtk_widget_get_accessible(sinal), conectado ? t("Conectado") : t("Desconectado"));
  gtk_box_pack_start(GTK_BOX(situacao), sinal, FALSE, FALSE, 0);
  GtkWidget* conta = conexoes::nota(grupo.conta.empty() ? t("Nenhuma conta conectada") : grupo.conta, false);
  gtk_widget_set_name(conta, "ficha-provedor-conta");
  gtk_box_pack_start(GTK_BOX(situacao), conta, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), situacao, FALSE, FALSE, 0);

  GtkWidget* legenda = conexoes::nota(t("Recursos desta conexão"));
  gtk_box_pack_start(GTK_BOX(corpo), legenda, FALSE, FALSE, 0);

  std::weak_ptr<int> vida = vidaDasConexoes_;
  auto atualizarChaves = [this, ficha] {
    for (auto& [id, chave] : ficha->chaves) {
      for (const auto& e : catalogo)
        if (textoDaHabilidade(e, "id") == id) {
          gtk_switch_set_active(GTK_SWITCH(chave), flagDaHabilidade(e, "ligada"));
          break;
        }
      gtk_widget_set_sensitive(chave, !alternando);
    }
  };
  for (const auto& entrada : grupo.itens) {
    const std::string id = textoDaHabilidade(entrada, "id");
    const std::string titulo = textoDaHabilidade(entrada, "nome");
    GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(miolo), gtk_image_new_from_icon_name(icone(id), GTK_ICON_SIZE_BUTTON), FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* nomeDaEntrada = gtk_label_new(titulo.c_str());
    gtk_label_set_xalign(GTK_LABEL(nomeDaEntrada), 0);
    gtk_label_set_ellipsize(GTK_LABEL(nomeDaEntrada), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(textos), nomeDaEntrada, FALSE, FALSE, 0);
    const std::string descricao = textoDaHabilidade(entrada, "descricao");
    if (!descricao.empty()) {
      GtkWidget* desc = conexoes::nota(descricao);
      gtk_label_set_lines(GTK_LABEL(desc), 2);
      gtk_label_set_ellipsize(GTK_LABEL(desc), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(textos), desc, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(miolo), textos, TRUE, TRUE, 0);
    GtkWidget* abrir = botaoDaLinha("ficha-recurso-" + id, titulo, miolo);
    gtk::aoClicar(abrir, [this, entrada] { escopo.disparar(fichaDaHabilidade(entrada), "abrir a ficha de uma habilidade"); });
    gtk_box_pack_start(GTK_BOX(fila), abrir, TRUE, TRUE, 0);
    if (flagDaHabilidade(entrada, "disponivel")) {
      GtkWidget* chave = gtk_switch_new();
      gtk_widget_set_name(chave, ("ficha-ligar-" + id).c_str());
      gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
      gtk_switch_set_active(GTK_SWITCH(chave), flagDaHabilidade(entrada, "ligada"));
      gtk_widget_set_sensitive(chave, !alternando);
      atk_object_set_name(gtk_widget_get_accessible(chave), (std::string(t("Ligar")) + " " + titulo).c_str());
      ficha->chaves.emplace_back(id, chave);
      struct Alternar {
        std::function<void(bool)> f;
      };
      auto* alt = new Alternar{[this, vida, ficha, id, entrada, atualizarChaves](bool ligar) {
        if (!vida.lock() || !montada() || alternando) return;
        // A refresh from the catalogue sets the state the entry already has.
        bool agora = flagDaHabilidade(entrada, "ligada");
        for (const auto& e : catalogo)
          if (textoDaHabilidade(e, "id") == id) {
            agora = flagDaHabilidade(e, "ligada");
            break;
          }
        if (ligar == agora) return;
        for (auto& [_, c] : ficha->chaves) gtk_widget_set_sensitive(c, FALSE);
        auto trabalho = [](EstadoHabilidades* self, std::weak_ptr<int> vida, std::shared_ptr<FichaAberta> ficha,
                           ValorJson entrada, bool ligar,
                           std::function<void()> atualizar) -> base::Tarefa<void> {
          auto feito = self->alternar(std::move(entrada), ligar);
          co_await std::move(feito);
          if (vida.lock() && ficha->dialogo) atualizar();
        };
        escopo.disparar(trabalho(this, vida, ficha, entrada, ligar, atualizarChaves), "ligar um recurso da conexão");
      }};
      g_signal_connect_data(
          chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer p) {
            static_cast<Alternar*>(p)->f(gtk_switch_get_active(GTK_SWITCH(o)));
          }),
          alt, +[](gpointer p, GClosure*) { delete static_cast<Alternar*>(p); }, GConnectFlags(0));
      gtk_box_pack_end(GTK_BOX(fila), chave, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(corpo), fila, FALSE, FALSE, 0);
  }

  const bool conectavel = provedorConectavel(nome);
  auto botao = [&](const char* rotulo, int resposta, const char* nomeDoBotao, const char* iconeDoBotao, bool perigo) {
    GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), rotulo, resposta);
    gtk_widget_set_name(b, nomeDoBotao);
    if (iconeDoBotao) {
      gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(iconeDoBotao, GTK_ICON_SIZE_BUTTON));
      gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    }
    if (perigo) gtk_style_context_add_class(gtk_widget_get_style_context(b), "destructive-action");
    gtk_widget_set_sensitive(b, !conectando);
  };
  const std::string rotuloConectarAqui = t(rotuloConectar(nome, conectando).c_str());
  const std::string rotuloDesconectarAqui = t(rotuloDesconectar(nome).c_str());
  if (!conectado && grupo.faltaConectar && conectavel)
    botao(rotuloConectarAqui.c_str(), conectarNaFicha, "ficha-conectar", "insert-link-symbolic", false);
  if (conectado && nome == "Meta" && whatsappPodeMais())
    botao(t("Conectar outro número"), outroWhatsapp, "conectar-outro-whatsapp", nullptr, false);
  if (conectado && nome == "Facebook e Instagram" && metaPodeMais())
    botao(t("Conectar outra Página"), outraPagina, "conectar-outra-pagina-meta", nullptr, false);
  if (conectado)
    botao(rotuloDesconectarAqui.c_str(), desconectarNaFicha, "ficha-desconectar", "list-remove-symbolic", true);
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "ficha-fechar");
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(d)));

  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (!montada()) co_return;
  switch (resposta) {
  case conectarNaFicha:
  case outraPagina: escopo.disparar(conectarProvedor(nome), "conectar um provedor"); break;
  case outroWhatsapp: escopo.disparar(conectarWhatsapp(), "conectar outro número"); break;
  case desconectarNaFicha: escopo.disparar(desconectarProvedor(nome), "desconectar um provedor"); break;
  default: break;
  }
}

void EstadoHabilidades::marcarConexao(const std::string& provedor, const std::string& texto, bool erro, bool avisar) {
  if (!montada()) return;
  const std::string chave = chaveDoProvedor(provedor);
  const std::string mostrado = t(texto.c_str());
  estadosDeConexao[chave] = mostrado;
  errosDeConexao[chave] = erro;
  repintar();
  if (!avisar || !montada()) return;
  conexoes::instalarCss();
  esconderAvisos();
  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* img = gtk_image_new_from_icon_name(erro ? "dialog-error-symbolic" : "emblem-ok-symbolic",
                                                GTK_ICON_SIZE_BUTTON);
  gtk_style_context_add_class(gtk_widget_get_style_context(img), erro ? "conexao-aviso-erro" : "conexao-aviso-ok");
  gtk_box_pack_start(GTK_BOX(conteudo), img, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(mostrado.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), rotulo, TRUE, TRUE, 0);
  avisarNoTopo(raiz, AvisoNoTopo{.texto = mostrado,
                                 .icone = erro ? "dialog-error-symbolic" : "emblem-ok-symbolic",
                                 .conteudo = conteudo});
}

base::Tarefa<bool> EstadoHabilidades::acompanharConexao(InterpretarConexao interpretar, ConsultarConexao consultar,
                                                        std::string provedor, std::chrono::seconds limite) {
  std::weak_ptr<int> vida = vidaDasConexoes_;
  MarcarConexao marcar = [this, vida](const std::string& p, const std::string& texto, bool erro, bool avisar) {
    if (vida.lock()) marcarConexao(p, texto, erro, avisar);
  };
  auto espera = ::zerezi::acompanharConexao(std::move(interpretar), std::move(consultar), std::move(marcar),
                                            std::move(provedor), limite, relogio);
  co_return co_await std::move(espera);
}

base::Tarefa<void> EstadoHabilidades::conectarProvedor(std::string nome) {
  if (nome == "Google" || nome == "Google Workspace") {
    co_await conectarGoogle();
  } else if (nome == "GitHub") {
    co_await conectarGithub();
  } else if (nome == "E-mail privado") {
    co_await conectarEmailPrivado();
  } else if (nome == "Bancos de dados") {
    co_await conectarBanco();
  } else if (nome == "Meta") {
    co_await conectarWhatsapp();
  } else if (nome == "Facebook e Instagram") {
    co_await conectarMetaPaginas();
  } else if (montada()) {
    avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Ainda não dá para conectar este aqui.")});
  }
}

base::Tarefa<std::optional<std::optional<std::string>>> EstadoHabilidades::escolherNumeroWhatsapp(
    std::vector<ValorJson> numeros) {
  GtkWidget* corpo = nullptr;
  GtkWidget* d = conexoes::novoDialogo(raiz, "dialogo-numero-whatsapp", t("Qual número desconectar?"), 420, &corpo);
  std::vector<std::string> ids;
  for (const auto& n : numeros) {
    const auto& j = n.json();
    std::string rotulo = textoDe(j, "nome");
    if (rotulo.empty()) rotulo = "WhatsApp";
    rotulo += " · •••• " + textoDe(j, "pista");
    const std::string id = textoDe(j, "phone_number_id");
    GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
    gtk_widget_set_name(b, ("desconectar-numero-" + id).c_str());
    const int resposta = static_cast<int>(ids.size()) + 1;
    ids.push_back(id);
    gtk::aoClicar(b, [d, resposta] { gtk_dialog_response(GTK_DIALOG(d), resposta); });
    gtk_box_pack_start(GTK_BOX(corpo), b, FALSE, FALSE, 0);
  }
  GtkWidget* todos = gtk_button_new_with_label(t("Todos os números"));
  gtk_widget_set_name(todos, "desconectar-numero-todos");
  const int respostaTodos = static_cast<int>(ids.size()) + 1;
  gtk::aoClicar(todos, [d, respostaTodos] { gtk_dialog_response(GTK_DIALOG(d), respostaTodos); });
  gtk_box_pack_start(GTK_BOX(corpo), todos, FALSE, FALSE, 0);
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(d)));
  const int r = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (r < 1 || r > respostaTodos) co_return std::nullopt;
  if (r == respostaTodos) co_return std::optional<std::string>{};
  co_return std::optional<std::string>{ids[static_cast<std::size_t>(r) - 1]};
}

base::Tarefa<void> EstadoHabilidades::desconectarProvedor(std::string nome) {
  if (nome == "Facebook e Instagram") {
    co_await desconectarMeta();
    co_return;
  }
  auto pedirCliente = cliente();
  std::optional<ZiVidu> c = co_await std::move(pedirCliente);
  if (!c || !montada()) co_return;

  std::optional<std::string> numero;
  if (nome == "Meta") {
    auto numeros = numerosWhatsapp();
    if (numeros.size() >= 2) {
      auto escolha = escolherNumeroWhatsapp(std::move(numeros));
      auto escolhido = co_await std::move(escolha);
      if (!escolhido || !montada()) co_return;
      numero = *escolhido;
    }
  }

  std::vector<acoes::BotaoDoDialogo> botoes{{t("Desconectar"), "desconectar", true, true}};
  auto pergunta = acoes::perguntar(raiz, "dialogo-desconectar", std::string(t(rotuloDesconectar(nome).c_str())) + "?",
                                   t(corpoDaConfirmacao(nome)), std::move(botoes));
  const auto confirmou = co_await std::move(pergunta);
  if (!confirmou || *confirmou != "desconectar" || !montada()) co_return;

  conectando = true;
  repintar();
  try {
    if (nome == "Google" || nome == "Google Workspace") {
      auto pedido = c->googleDesconectar();
      co_await std::move(pedido);
    } else if (nome == "GitHub") {
      auto pedido = c->githubDesconectar();
      co_await std::move(pedido);
    } else if (nome == "E-mail privado") {
      auto pedido = c->emailDesconectar();
      co_await std::move(pedido);
    } else if (nome == "Bancos de dados") {
      auto pedido = c->databaseDesconectar();
      co_await std::move(pedido);
    } else if (nome == "Meta") {
      auto pedido = c->whatsappDesconectar(numero);
      co_await std::move(pedido);
      base::disparar(MensagensEstado::instance().carregar(), "recarregar as contas de Mensagens");
    }
    if (montada()) {
      auto recarga = carregar();
      co_await std::move(recarga);
    }
    recarregarFerramentasDaCasa();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    esconderAvisos();
    AvisoNoTopo aviso{.texto = std::string(t("Não consegui")) + ": " + e.what()};
    if (montada())
      avisarNoTopo(raiz, std::move(aviso));
    else
      avisarNoTopo(std::move(aviso));
  }
  if (!montada()) co_return;
  conectando = false;
  repintar();
}

void EstadoHabilidades::recarregarFerramentasDaCasa() {
  if (aoRecarregarFerramentas)
    aoRecarregarFerramentas();
  else
    projetosRemotos(app).recarregarFerramentasDaCasa();
}

bool EstadoHabilidades::whatsappPodeMais() const { return algumPodeMais(catalogo, "whatsapp"); }
bool EstadoHabilidades::metaPodeMais() const { return algumPodeMais(catalogo, "meta_paginas"); }
std::vector<ValorJson> EstadoHabilidades::numerosWhatsapp() const {
  return objetosDaLista(catalogo, "whatsapp", "numeros");
}
std::vector<ValorJson> EstadoHabilidades::contasMeta() const {
  return objetosDaLista(catalogo, "meta_paginas", "contas_meta");
}

} // namespace zerezi
