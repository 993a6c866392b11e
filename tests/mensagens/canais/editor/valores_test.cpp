// The site-chat editor's record rules without a display: the advanced block
// built from a stored record, the form's first values and the save body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/canais/chat_do_site_editor_valores.hpp"
#include "mensagens/canais/chat_do_site_paineis.hpp"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace zerezi::chat_do_site;

std::vector<std::string> chaves(const ordered_json& o) {
  std::vector<std::string> r;
  for (auto it = o.begin(); it != o.end(); ++it) r.push_back(it.key());
  return r;
}

// The body a save would send for `chat` with the form left as it opened.
ordered_json corpoSemMudancas(const json* chat) {
  ordered_json bloco = configuracaoAvancadaDoSite(chat);
  return corpoDoChatSite(bloco, valoresIniciaisDoChatSite(chat, bloco));
}

TEST(BlocoAvancadoDoSite, RegistroSemOsBlocosDaOsPadroesCompletos) {
  const json semBlocos = {{"id", "w1"}, {"nome", "Loja"}};
  for (const json* chat : {static_cast<const json*>(nullptr), &semBlocos}) {
    const ordered_json b = configuracaoAvancadaDoSite(chat);
    EXPECT_EQ(chaves(b), (std::vector<std::string>{"prechat", "notificacoes", "identidade", "departamentos",
                                                   "roteamento", "paginas", "webhooks"}));
    EXPECT_EQ(b["prechat"], padraoDoPrechat());
    EXPECT_EQ(b["notificacoes"], ordered_json::parse(R"({"modo":"humano","silencio":{"ligado":false,
              "dias":[0,1,2,3,4,5,6],"inicio":"22:00","fim":"08:00","fuso":"America/Sao_Paulo"}})"));
    EXPECT_EQ(b["identidade"], ordered_json::parse(R"({"ligado":false,"obrigatoria":false,"tipo":"jwt"})"));
    EXPECT_EQ(b["departamentos"], ordered_json::array());
    EXPECT_EQ(b["roteamento"], ordered_json::parse(R"({"departamento_padrao":"","sem_equipe":"fila","email":""})"));
    EXPECT_EQ(b["paginas"],
              ordered_json::parse(R"({"permitidas":[],"bloqueadas":[],"ocultar_fora_horario":false})"));
    EXPECT_EQ(b["webhooks"], ordered_json::array());
  }
}

TEST(BlocoAvancadoDoSite, GuardadoSobreOsPadroesSoOSilencioPorEntrada) {
  const json chat = json::parse(R"({
    "notificacoes": {"modo": "tudo", "extra": 1, "silencio": {"ligado": true, "proprio": "x"}},
    "roteamento": {"sem_equipe": "email", "chave_nova": [1, 2]},
    "identidade": {"tipo": "hmac", "ligado": true},
    "paginas": {"permitidas": ["/loja/*"]},
    "departamentos": [{"id": "d1"}],
    "webhooks": [{"url": "https://h.example/x"}],
    "aparencia": {"desconhecida": "fica"}
  })");
  const ordered_json b = configuracaoAvancadaDoSite(&chat);
  EXPECT_EQ(b["notificacoes"]["modo"], "tudo");
  EXPECT_EQ(b["notificacoes"]["extra"], 1);
  // Only `ligado` was stored: days, times and zone keep their defaults.
  EXPECT_EQ(b["notificacoes"]["silencio"], ordered_json::parse(R"({"ligado":true,"dias":[0,1,2,3,4,5,6],
            "inicio":"22:00","fim":"08:00","fuso":"America/Sao_Paulo","proprio":"x"})"));
  EXPECT_EQ(chaves(b["roteamento"]),
            (std::vector<std::string>{"departamento_padrao", "sem_equipe", "email", "chave_nova"}));
  EXPECT_EQ(b["roteamento"]["sem_equipe"], "email");
  EXPECT_EQ(b["identidade"]["obrigatoria"], false);
  EXPECT_EQ(b["identidade"]["tipo"], "hmac");
  EXPECT_EQ(b["paginas"]["bloqueadas"], ordered_json::array());
  EXPECT_EQ(b["departamentos"], ordered_json::parse(R"([{"id":"d1"}])"));
  EXPECT_EQ(b["webhooks"].size(), 1u);

  // Unknown keys travel back with the save, unchanged.
  const ordered_json corpo = corpoSemMudancas(&chat);
  EXPECT_EQ(corpo["roteamento"]["chave_nova"], ordered_json::parse("[1,2]"));
  EXPECT_EQ(corpo["notificacoes"]["extra"], 1);
  EXPECT_EQ(corpo["notificacoes"]["silencio"]["proprio"], "x");
  EXPECT_EQ(corpo["aparencia"]["desconhecida"], "fica");
}

TEST(BlocoAvancadoDoSite, BlocosDeTipoErradoValemComoAusentes) {
  const json chat = json::parse(R"({"prechat": "sim", "notificacoes": {"silencio": 3}, "departamentos": {"a": 1},
                                    "webhooks": "x", "paginas": null})");
  const ordered_json b = configuracaoAvancadaDoSite(&chat);
  EXPECT_EQ(b["prechat"], padraoDoPrechat());
  EXPECT_EQ(b["notificacoes"]["silencio"]["inicio"], "22:00");
  EXPECT_EQ(b["departamentos"], ordered_json::array());
  EXPECT_EQ(b["webhooks"], ordered_json::array());
  EXPECT_EQ(b["paginas"]["ocultar_fora_horario"], false);
}

TEST(ValoresDoChatSite, ChatNovoAbreComOsPadroes) {
  const ordered_json bloco = configuracaoAvancadaDoSite(nullptr);
  const ValoresDoChatSite v = valoresIniciaisDoChatSite(nullptr, bloco);
  EXPECT_EQ(v.modo, "automatico");
  EXPECT_TRUE(v.agente.empty());
  EXPECT_TRUE(v.ativo);
  EXPECT_FALSE(v.horario);
  EXPECT_EQ(v.dias, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(v.inicio, "09:00");
  EXPECT_EQ(v.fim, "18:00");
  EXPECT_EQ(v.fuso, "America/Sao_Paulo");
  EXPECT_EQ(v.cor, "#4F46E5");
  EXPECT_EQ(v.posicao, "direita");
  EXPECT_EQ(v.idioma, "auto");
  EXPECT_EQ(v.silencioInicio, "22:00");
  EXPECT_EQ(v.silencioFim, "08:00");
}

TEST(ValoresDoChatSite, LidosDoRegistroComSeusPadroes) {
  struct Caso {
    const char* registro;
    bool ativo;
    std::string modo;
    std::string cor;
  };
  const Caso casos[] = {
      {R"({})", true, "desligado", "#4F46E5"},
      {R"({"ativo": false, "cor": ""})", false, "desligado", "#4F46E5"},
      {R"({"ativo": "nao", "modo": "sugerir", "cor": "#abc"})", true, "sugerir", "#abc"},
      {R"({"ativo": 0, "modo": "automatico"})", true, "automatico", "#4F46E5"},
  };
  for (const auto& c : casos) {
    const json chat = json::parse(c.registro);
    const ValoresDoChatSite v = valoresIniciaisDoChatSite(&chat, configuracaoAvancadaDoSite(&chat));
    EXPECT_EQ(v.ativo, c.ativo) << c.registro;
    EXPECT_EQ(v.modo, c.modo) << c.registro;
    EXPECT_EQ(v.cor, c.cor) << c.registro;
  }
  const json chat = json::parse(R"({"dominios": ["a.com", "*.b.com"], "horario": {"ligado": true, "dias": [6, 2.9]},
                                    "paginas": {"permitidas": ["/x", "/y"]}, "pedir_nome": true, "pedir_email": 1})");
  const ValoresDoChatSite v = valoresIniciaisDoChatSite(&chat, configuracaoAvancadaDoSite(&chat));
  EXPECT_EQ(v.dominios, "a.com\n*.b.com");
  EXPECT_TRUE(v.horario);
  EXPECT_EQ(v.dias, (std::set<int>{2, 6}));
  EXPECT_EQ(v.paginasPermitidas, "/x\n/y");
  EXPECT_TRUE(v.pedirNome);
  EXPECT_FALSE(v.pedirEmail);
}

TEST(CorpoDoChatSite, ChavesEmOrdemSemAsDoServicoNemAsDesconhecidas) {
  const json chat = json::parse(R"({"id": "w1", "nome": " Loja ", "logo": true, "logo_url": "https://x/l.png",
                                    "codigo": "<script>", "previa_url": "https://x/p", "campo_antigo": 1})");
  const ordered_json corpo = corpoSemMudancas(&chat);
  EXPECT_EQ(chaves(corpo),
            (std::vector<std::string>{"prechat",   "notificacoes", "identidade", "departamentos", "roteamento",
                                      "paginas",   "webhooks",     "nome",       "subtitulo",     "cor",
                                      "posicao",   "aparencia",    "saudacao",   "fora_horario",  "horario",
                                      "idioma",    "dominios",     "pedir_nome", "pedir_email",   "aviso",
                                      "privacidade_url", "ativo",  "modo",       "agente"}));
  EXPECT_EQ(corpo["nome"], "Loja");
}

TEST(CorpoDoChatSite, ModoSegueOAgente) {
  struct Caso {
    std::string modo;
    std::string agente;
    std::string enviado;
  };
  const Caso casos[] = {
      {"automatico", "", "desligado"}, {"sugerir", "", "desligado"},       {"sugerir", "a1", "sugerir"},
      {"desligado", "a1", "automatico"}, {"qualquer", "a1", "automatico"}, {"automatico", "a1", "automatico"},
  };
  for (const auto& c : casos) {
    ordered_json bloco = configuracaoAvancadaDoSite(nullptr);
    ValoresDoChatSite v = valoresIniciaisDoChatSite(nullptr, bloco);
    v.modo = c.modo;
    v.agente = c.agente;
    const ordered_json corpo = corpoDoChatSite(bloco, v);
    EXPECT_EQ(corpo["modo"], c.enviado) << c.modo << " / " << c.agente;
    EXPECT_EQ(corpo["agente"], c.agente);
  }
}

TEST(CorpoDoChatSite, DominiosSeparadosPorBrancosVirgulasEPontoEVirgula) {
  struct Caso {
    std::string texto;
    std::vector<std::string> dominios;
  };
  const Caso casos[] = {
      {"", {}},
      {" \n ,; ", {}},
      {"a.com", {"a.com"}},
      {"a.com, b.com;c.com\n*.d.com\t e.com", {"a.com", "b.com", "c.com", "*.d.com", "e.com"}},
      {"A.com,,;;\r\n\nA.com", {"A.com", "A.com"}},
  };
  for (const auto& c : casos) EXPECT_EQ(dominiosDoTexto(c.texto), c.dominios) << c.texto;
}

TEST(CorpoDoChatSite, HorarioComDiasEmOrdemMesmoDesligado) {
  const json chat = json::parse(R"({"horario": {"ligado": false, "dias": [4, 1, 1, 0], "inicio": " 08:30 ",
                                    "fuso": "Europe/Lisbon"}, "fora_horario": " Volto já "})");
  const ordered_json corpo = corpoSemMudancas(&chat);
  EXPECT_EQ(corpo["horario"], ordered_json::parse(R"({"ligado":false,"dias":[0,1,4],"inicio":"08:30",
            "fim":"18:00","fuso":"Europe/Lisbon"})"));
  EXPECT_EQ(corpo["fora_horario"], "Volto já");
}

TEST(CorpoDoChatSite, CaixasDosPaineisEscritasNoBloco) {
  const json chat = json::parse(R"({"horario": {"fuso": "Asia/Tokyo"},
                                    "notificacoes": {"silencio": {"fuso": "UTC", "dias": [6, 0]}}})");
  ordered_json bloco = configuracaoAvancadaDoSite(&chat);
  ValoresDoChatSite v = valoresIniciaisDoChatSite(&chat, bloco);
  v.silencioInicio = " 23:00 ";
  v.silencioFim = "07:00 ";
  v.consentimento = "  Aceito  ";
  v.paginasPermitidas = "  /loja/*  \n\n/blog";
  v.paginasBloqueadas = "\n";
  const ordered_json corpo = corpoDoChatSite(bloco, v);
  // The quiet hours take the opening hours' zone, whether or not those are on.
  EXPECT_EQ(corpo["notificacoes"]["silencio"], ordered_json::parse(R"({"ligado":false,"dias":[6,0],
            "inicio":"23:00","fim":"07:00","fuso":"Asia/Tokyo"})"));
  EXPECT_EQ(corpo["prechat"]["consentimento_texto"], "Aceito");
  EXPECT_EQ(corpo["paginas"]["permitidas"], ordered_json::parse(R"(["/loja/*","/blog"])"));
  EXPECT_EQ(corpo["paginas"]["bloqueadas"], ordered_json::array());
  // Written into the working block too, so the panels show what was saved.
  EXPECT_EQ(bloco["paginas"]["permitidas"], corpo["paginas"]["permitidas"]);
}

} // namespace
