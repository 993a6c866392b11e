#include "dazudirs/telas/contas_conectadas_card.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/janela/navegador.hpp"
#include "data/registros/provider_profile.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "textos/idioma.hpp"
#include "ui/habilidades/habilidades_page.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kTelaDasConexoes = "dazudir-conexoes";

struct ProntaDasContas {
  const char* rotulo;
  const char* chave;
  const char* rotinaId;
  bool ContasConectadas::*precisa;
};
constexpr ProntaDasContas kProntas[] = {
    {"Avisar sobre e-mails importantes", "dazudir-pronta-emails", "pronta_emails", &ContasConectadas::gmail},
    {"Agenda de amanhã", "dazudir-pronta-agenda", "pronta_agenda", &ContasConectadas::agenda},
    {"Procurar no Drive", "dazudir-pronta-drive", "pronta_drive", &ContasConectadas::drive},
};

RotinaDaDazudir rotinaPronta(const std::string& id) {
  RotinaDaDazudir r;
  r.id = id;
  r.onde = "nuvem";
  r.ativa = true;
  nlohmann::ordered_json quando = nlohmann::ordered_json::object();
  if (id == "pronta_emails") {
    r.titulo = t("E-mails importantes");
    quando["freq"] = "intervalo";
    quando["minutos"] = 240;
    r.instrucao =
        t("Procure no Gmail os e-mails recebidos desde a última rodada (no máximo as últimas 4 horas) que precisam "
          "da pessoa: pedidos, prazos, cobranças, respostas esperadas e promessas de envio sem anexo. Resuma cada "
          "um em uma linha com remetente e o que fazer. Se não houver nada importante, responda exatamente "
          "[SEM_NOVIDADE].");
  } else {
    r.titulo = t("Agenda de amanhã");
    quando["freq"] = "diaria";
    quando["hora"] = "18:00";
    quando["dia_semana"] = 1;
    r.instrucao = t("Leia a Google Agenda de amanhã e faça um resumo curto: horários, com quem e o que preparar "
                    "antes. Lembre também o que ficou pendente dos objetivos. Se a agenda estiver vazia e não "
                    "houver pendência, responda exatamente [SEM_NOVIDADE].");
  }
  r.quando = ValorJson(std::move(quando));
  return r;
}

base::Tarefa<void> procurarNoDrive(AppState* app, std::string dazudirId) {
  auto& motor = DazudirsEstado::instance();
  const std::string conta = motor.contaDoApp();
  auto abertura = dazudir_page::abrirParaEnviar(*app, dazudirId, conta);
  const auto conversaId = co_await std::move(abertura);
  if (!conversaId) co_return;
  auto envio = motorDeTurnos(*app).sendEm(
      *conversaId, t("Procure no meu Google Drive os arquivos mexidos nesta semana e me diga o que parece pendente."));
  co_await std::move(envio);
}

// Drops the account's answer, so the panel's next build loads it again.
void recarregarContas(EstadoDoPainel& p) {
  p.contas.erase(DazudirsEstado::instance().contaDoApp());
  p.atualizar(true);
}

void conectarGoogle(EstadoDoPainel& p, GtkWidget* origem) {
  const std::string conta = DazudirsEstado::instance().contaDoApp();
  const bool naArea = TelasNoLayout::instance().hospedaTelas();
  Navegador* nav = navegadorDe(origem);
  if (!nav) throw std::runtime_error("sem navegador");
  AppState* app = &p.app;
  auto eu = p.eu;
  abrirTela(
      kTelaDasConexoes,
      [app] {
        GtkWidget* tela = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_name(tela, "dazudir-conexoes");
        GtkWidget* barra = gtk_header_bar_new();
        gtk_header_bar_set_title(GTK_HEADER_BAR(barra), t("Conexões"));
        gtk_box_pack_start(GTK_BOX(tela), barra, FALSE, FALSE, 0);
        GtkWidget* pagina = HabilidadesPage(*app, OpcoesHabilidadesPage{.categoriaFixa = "conexao", .abaInicial = 0});
        gtk_widget_set_vexpand(pagina, TRUE);
        gtk_box_pack_start(GTK_BOX(tela), pagina, TRUE, TRUE, 0);
        gtk_widget_show_all(tela);
        return tela;
      },
      *nav, std::nullopt,
      [eu, conta, naArea] {
        EstadoDoPainel* p = *eu;
        if (!p || DazudirsEstado::instance().contaDoApp() != conta) return;
        if (!naArea) {
          recarregarContas(*p);
          return;
        }
        p->pararDeObservarConexoes();
        p->ouvinteDasTelas = TelasNoLayout::instance().adicionarOuvinte([eu, conta] {
          EstadoDoPainel* p = *eu;
          if (!p) return;
          const auto& atual = TelasNoLayout::instance().atual();
          if (atual && atual->id == kTelaDasConexoes) return;
          // Another screen over it counts as closing it.
          p->pararDeObservarConexoes();
          if (DazudirsEstado::instance().contaDoApp() == conta) recarregarContas(*p);
        });
      });
}

ContasConectadas::Acesso acessoDoApp(AppState& app) {
  AppState* s = &app;
  return {
      .contaAtual = [s]() -> std::string { return s->conta ? s->conta->id : std::string(); },
      .enderecoDoServico = [s]() -> std::optional<std::string> {
        const ProviderProfile* p = s->syncProvider();
        if (!p || !s->conta) return std::nullopt;
        return p->baseUrl;
      },
      .chaveDoServico = [s]() -> base::Tarefa<std::string> {
        const ProviderProfile* p = s->syncProvider();
        if (!p) co_return std::string();
        auto leitura = s->keyOf(p->id());
        co_return co_await std::move(leitura);
      },
  };
}

base::Tarefa<void> carregarContas(std::weak_ptr<EstadoDoPainel*> eu, ContasConectadas::Acesso acesso,
                                  std::shared_ptr<std::optional<ContasConectadas>> destino) {
  auto carga = ContasConectadas::carregar(std::move(acesso));
  *destino = co_await std::move(carga);
  auto vivo = eu.lock();
  if (!vivo || !*vivo) co_return;
  (*vivo)->atualizar();
}

} // namespace

GtkWidget* ContasConectadasCard(EstadoDoPainel& p, const Dazudir& dazudir) {
  const std::string conta = DazudirsEstado::instance().contaDoApp();
  auto& entrada = p.contas[conta];
  if (!entrada) {
    entrada = std::make_shared<std::optional<ContasConectadas>>();
    auto acesso = p.opcoes.acessoDasContas ? p.opcoes.acessoDasContas() : acessoDoApp(p.app);
    p.tarefas.disparar(carregarContas(p.eu, std::move(acesso), entrada), "contas conectadas");
  }
  const ContasConectadas c = entrada->value_or(ContasConectadas{});

  std::vector<GtkWidget*> filhos;
  struct Servico {
    const char* icone;
    const char* nome;
    bool ligado;
  };
  for (const Servico& s : {Servico{"mail-unread-symbolic", "Gmail", c.gmail},
                           Servico{"x-office-calendar-symbolic", "Google Agenda", c.agenda},
                           Servico{"x-office-document-symbolic", "Google Drive", c.drive}}) {
    GtkWidget* l =
        painel::linha(s.icone, t(s.nome), s.ligado ? t("Conectado") : t("Não conectado"), painel::ponto(s.ligado));
    atk_object_set_name(gtk_widget_get_accessible(l),
                        (std::string(t(s.nome)) + ": " + (s.ligado ? t("Conectado") : t("Não conectado"))).c_str());
    filhos.push_back(l);
  }
  EstadoDoPainel* ps = &p;
  if (!c.gmail || !c.agenda || !c.drive) {
    GtkWidget* b = gtk_button_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_button_set_label(GTK_BUTTON(b), t("Conectar o Google"));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_widget_set_name(b, "dazudir-conectar-google");
    gtk_widget_set_halign(b, GTK_ALIGN_START);
    gtk::aoClicar(b, [ps, b] {
      ps->acao(
          [ps, b]() -> base::Tarefa<void> {
            conectarGoogle(*ps, b);
            co_return;
          },
          "conectar o Google");
    });
    filhos.push_back(b);
  }
  GtkWidget* prontas = gtk_flow_box_new();
  gtk_widget_set_name(prontas, "dazudir-prontas");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(prontas), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(prontas), 8);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(prontas), 8);
  gtk_widget_set_halign(prontas, GTK_ALIGN_FILL);
  int quantas = 0;
  const std::string id = dazudir.id;
  for (const ProntaDasContas& pr : kProntas) {
    const bool existe = std::any_of(dazudir.rotinas.begin(), dazudir.rotinas.end(),
                                    [&](const RotinaDaDazudir& r) { return r.id == pr.rotinaId; });
    if (existe) continue;
    GtkWidget* b = gtk_button_new_with_label(t(pr.rotulo));
    gtk_widget_set_name(b, pr.chave);
    gtk_widget_set_sensitive(b, c.*pr.precisa);
    const std::string rotinaId = pr.rotinaId;
    if (rotinaId == "pronta_drive") {
      AppState* app = &p.app;
      gtk::aoClicar(b,
                    [ps, app, id] { ps->acao([app, id] { return procurarNoDrive(app, id); }, "procurar no Drive"); });
    } else {
      gtk::aoClicar(b, [ps, id, rotinaId] {
        RotinaDaDazudir r = rotinaPronta(rotinaId);
        ps->acao([id, r] { return DazudirsEstado::instance().salvarRotina(id, r); }, "rotina pronta");
      });
    }
    gtk_flow_box_insert(GTK_FLOW_BOX(prontas), b, -1);
    ++quantas;
  }
  if (quantas > 0)
    filhos.push_back(prontas);
  else
    gtk_widget_destroy(prontas);
  GtkWidget* nota =
      painel::textoMudo(t("Ela só lê. Para escrever no e-mail ou na agenda, ela pede sua confirmação na conversa."));
  gtk_widget_set_name(nota, "dazudir-contas-nota");
  filhos.push_back(nota);
  GtkWidget* cartao = painel::cartao(t("Contas conectadas"), filhos);
  gtk_widget_set_name(cartao, ("dazudir-secao-" + std::string(t("Contas conectadas"))).c_str());
  // Keyed by the account: another account's card starts from its own load.
  g_object_set_data_full(G_OBJECT(cartao), "conta", g_strdup(conta.c_str()), g_free);
  return cartao;
}

} // namespace zerezi
