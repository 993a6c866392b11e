#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "data/registros/message.hpp"
#include "dazudirs/alertas_chat.hpp"
#include "dazudirs/registros.hpp"
#include "textos/idioma.hpp"

namespace {

using zerezi::AtividadeDaDazudir;
using zerezi::Message;
using T = zerezi::TipoDeAlertaDaDazudir;

Message mensagem(const std::string& id, const std::string& role, const std::string& texto, std::int64_t criada,
                 const std::string& status = "completed") {
  Message m(id, "dazudir-dz", role, {zerezi::ContentPart::text(texto)}, criada, criada);
  m.status = status;
  return m;
}

AtividadeDaDazudir atividade(const std::string& titulo, const std::string& estado, std::int64_t quando,
                             const std::string& onde = "pc") {
  AtividadeDaDazudir a;
  a.titulo = titulo;
  a.tipo = "rotina";
  a.estado = estado;
  a.onde = onde;
  a.quando = quando;
  return a;
}

struct Evidencias : ::testing::Test {
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    dazudir.id = "dz";
  }
  std::vector<zerezi::AlertaDaDazudir> candidatos(const std::vector<Message>& mensagens = {}) {
    return zerezi::alertasDeEvidenciasDaDazudir("c1", mensagens, dazudir);
  }
  // Evidence keys of the candidates, newest first.
  std::vector<std::string> chaves(const std::vector<Message>& mensagens = {}) {
    std::vector<std::string> r;
    for (const auto& a : candidatos(mensagens)) r.push_back(a.evidencia);
    return r;
  }
  zerezi::Dazudir dazudir;
};

TEST_F(Evidencias, AtividadeReduzidaAUmaEntradaPorChave) {
  dazudir.atividade = {
      atividade("Backup", "erro", 100),
      atividade("Backup", "ok", 100),  // same time, "ok": the retry worked
      atividade("Limpeza", "ok", 50),
      atividade("Limpeza", "erro", 60), // newer failure wins
      atividade("Limpeza", "ok", 55),   // older success does not
      atividade("Relatorio", "pedindo", 70),
      atividade("Relatorio", "pedindo", 70, "nuvem"), // another place, another key
      atividade("  Zerado  ", "erro", 0),
      atividade("   ", "erro", 80),
      atividade("Ok", "ok", 90),
  };
  EXPECT_EQ(chaves(), (std::vector<std::string>{"atividade:rotina:pedindo:70:Relatorio",
                                                "atividade:rotina:pedindo:70:Relatorio",
                                                "atividade:rotina:erro:60:Limpeza"}));
  const auto c = candidatos();
  EXPECT_EQ(c[0].id(), c[1].id()) << "the place is not in the evidence: the store shows it once";
  EXPECT_EQ(c[2].tipo, T::atencao);
  EXPECT_EQ(c[2].conta, "c1");
  EXPECT_EQ(c[2].quando, std::chrono::system_clock::from_time_t(60));
}

TEST_F(Evidencias, TextoDaAtividadeNoIdiomaDaInterface) {
  dazudir.atividade = {atividade("  Backup  ", "erro", 100)};
  struct Caso {
    const char* idioma;
    const char* comeco;
  };
  const Caso casos[] = {
      {"pt", "A atividade “Backup” registrou uma falha."},
      {"es", "La actividad «Backup» registró un error."},
      {"ja", "「Backup」の実行でエラーが記録されました。"},
      {"en", "The activity “Backup” recorded a failure."},
  };
  for (const auto& c : casos) {
    zerezi::Idioma::aplicar(c.idioma);
    const auto r = candidatos();
    ASSERT_EQ(r.size(), 1u) << c.idioma;
    EXPECT_TRUE(r[0].texto.starts_with(c.comeco)) << r[0].texto;
    EXPECT_EQ(r[0].evidencia, "atividade:rotina:erro:100:Backup");
  }
  zerezi::Idioma::aplicar("pt");
  dazudir.atividade = {atividade("Pagar", "pedindo", 100)};
  EXPECT_TRUE(candidatos()[0].texto.starts_with("A atividade “Pagar” está pedindo sua decisão."));
}

TEST_F(Evidencias, SoAUltimaRespostaConcluidaPodeAlertar) {
  struct Caso {
    const char* oque;
    std::vector<Message> mensagens;
    std::optional<T> tipo; // none: no answer candidate
  };
  const Caso casos[] = {
      {"recomendacao em maiusculas",
       {mensagem("u1", "user", "posso?", 1), mensagem("a1", "assistant", "NÃO RECOMENDO apagar isso.", 2)},
       T::recomendacao},
      {"esqueceu", {mensagem("a1", "assistant", "Ontem you forgot the keys", 2)}, T::lembrete},
      {"atencao", {mensagem("a1", "assistant", "This needs your attention now", 2)}, T::atencao},
      {"o ponto de don.t", {mensagem("a1", "assistant", "I don’t recommend it", 2)}, T::recomendacao},
      {"sem padrao", {mensagem("a1", "assistant", "Tudo certo por aqui.", 2)}, std::nullopt},
      {"a mais nova e da pessoa",
       {mensagem("a1", "assistant", "Não recomendo.", 2), mensagem("u1", "user", "ok", 3)},
       std::nullopt},
      {"ainda gerando", {mensagem("a1", "assistant", "Não recomendo.", 2, "streaming")}, std::nullopt},
      {"sem novidade", {mensagem("a1", "assistant", "Não recomendo. [SEM_NOVIDADE]", 2)}, std::nullopt},
      {"mesma hora, vale a ultima da lista",
       {mensagem("a1", "assistant", "Não recomendo.", 5), mensagem("u1", "user", "ok", 5)},
       std::nullopt},
      {"alertas entregues nao contam",
       {mensagem("a1", "assistant", "Você esqueceu da reunião", 2),
        mensagem("dazudir-alerta-xyz", "assistant", "Não recomendo.", 9), mensagem("s1", "system", "x", 10)},
       T::lembrete},
      {"relatorio da companheira sem padrao",
       {mensagem("dazudir-relatorio-dz-42", "assistant", "Fiz o backup de hoje.", 2)},
       T::atencao},
      {"relatorio sem novidade",
       {mensagem("dazudir-relatorio-dz-42", "assistant", "Nada. [SEM_NOVIDADE]", 2)},
       std::nullopt},
      {"relatorio de outra companheira",
       {mensagem("dazudir-relatorio-dz2-42", "assistant", "Fiz o backup de hoje.", 2)},
       std::nullopt},
  };
  for (const auto& c : casos) {
    const auto r = candidatos(c.mensagens);
    if (!c.tipo) {
      EXPECT_TRUE(r.empty()) << c.oque;
      continue;
    }
    ASSERT_EQ(r.size(), 1u) << c.oque;
    EXPECT_EQ(r[0].tipo, *c.tipo) << c.oque;
    EXPECT_TRUE(r[0].evidencia.starts_with("resposta:")) << c.oque;
  }
}

TEST_F(Evidencias, RespostaIdentificadaPeloTextoComEspacosNormalizados) {
  auto a = candidatos({mensagem("a1", "assistant", "Não recomendo\n\n  isso", 2000)});
  auto b = candidatos({mensagem("a2", "assistant", "Não recomendo isso", 7000)});
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  g_autofree gchar* sha = g_compute_checksum_for_string(G_CHECKSUM_SHA256, "Não recomendo isso", -1);
  EXPECT_EQ(a[0].evidencia, std::string("resposta:") + sha);
  EXPECT_EQ(a[0].id(), b[0].id()) << "the same advice again is the same alert";
  EXPECT_EQ(a[0].texto, "Não recomendo\n\n  isso");
  EXPECT_EQ(a[0].quando, std::chrono::system_clock::time_point(std::chrono::milliseconds(2000)));
}

TEST_F(Evidencias, CandidatosDoMaisNovoAoMaisVelho) {
  dazudir.atividade = {atividade("Antiga", "erro", 10), atividade("Nova", "erro", 30)};
  const auto r = chaves({mensagem("a1", "assistant", "Melhor ver isso", 20000)});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], "atividade:rotina:erro:30:Nova");
  EXPECT_TRUE(r[1].starts_with("resposta:"));
  EXPECT_EQ(r[2], "atividade:rotina:erro:10:Antiga");
}

} // namespace
