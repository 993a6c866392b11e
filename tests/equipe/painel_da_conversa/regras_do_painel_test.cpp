// What the details panel and the people screen write about a room, read
// without a window.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "equipe/telas/painel_da_conversa.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"

namespace {

using nlohmann::json;

class RegrasDoPainel : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(RegrasDoPainel, OSubtituloDizOTipoAEquipeQuantasPessoasEQuantasOnline) {
  const json tres = json::array({{{"id", "a"}, {"online", true}}, {{"id", "b"}, {"online", "true"}}, "nao-e-pessoa",
                                 {{"id", "c"}}});
  struct Caso {
    json sala;
    std::string esperado;
  };
  const Caso casos[] = {
      {{{"tipo", "canal"}, {"equipe_nome", "Time"}, {"pessoas", tres}}, "Canal · Time · 3 pessoas · 1 online"},
      {{{"tipo", "canal"}, {"equipe_nome", "Time"}, {"toda_equipe", true}, {"total_pessoas", 40}},
       "Canal · Time · a equipe toda"},
      // A group always counts its people, even open to the whole team.
      {{{"tipo", "grupo"}, {"equipe_nome", "Time"}, {"toda_equipe", true}, {"total_pessoas", 5}},
       "Grupo · Time · 5 pessoas"},
      // A shared personal chat names neither the team nor "the whole team".
      {{{"tipo", "ia"}, {"pessoal", true}, {"equipe_nome", "Time"}, {"toda_equipe", true}, {"pessoas", tres}},
       "Conversa compartilhada · 3 pessoas · 1 online"},
      {{{"tipo", "ia"}, {"equipe_nome", ""}, {"total_pessoas", 2.9}}, "Conversa de IA · 2 pessoas"},
      {{{"tipo", "direta"}, {"contato", {{"online", true}, {"visto_em", 100}}}}, "online"},
      {{{"tipo", "direta"}, {"contato", {{"online", false}, {"visto_em", 0}}}}, ""},
      {{{"tipo", "direta"}}, ""},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::subtituloDoPainel(c.sala, 1'000'000), c.esperado) << c.sala.dump();
}

TEST_F(RegrasDoPainel, UmContatoVistoAntesMostraOVistoPorUltimo) {
  const std::int64_t agora = 1'767'000'000, visto = agora - 3 * 24 * 3600;
  const json sala = {{"tipo", "direta"}, {"contato", {{"id", "u-bia"}, {"visto_em", visto}}}};
  EXPECT_EQ(zerezi::subtituloDoPainel(sala, agora), zerezi::textoDoVistoPorUltimo(visto, agora));
  EXPECT_FALSE(zerezi::subtituloDoPainel(sala, agora).empty());
}

TEST_F(RegrasDoPainel, TamanhoEmKbSemFracaoETipoDaFotoPeloFimDoNome) {
  const std::pair<json, std::string> tamanhos[] = {
      {{{"tamanho", 1536}}, "1 KB"}, {{{"tamanho", 1023}}, "0 KB"}, {json::object(), "0 KB"}, {{{"tamanho", 2097152}}, "2048 KB"}};
  for (const auto& [arquivo, texto] : tamanhos) EXPECT_EQ(zerezi::tamanhoDoArquivoDoPainel(arquivo), texto);
  const std::pair<const char*, const char*> tipos[] = {{"foto.PNG", "image/png"}, {"a.b.webp", "image/webp"},
                                                       {"gif.gif", "image/jpeg"}, {"semponto", "image/jpeg"},
                                                       {"x.JPeG", "image/jpeg"}};
  for (const auto& [nome, tipo] : tipos) EXPECT_EQ(zerezi::tipoDaFotoDaSala(nome), tipo) << nome;
}

TEST_F(RegrasDoPainel, OPapelJuntaODaConversaEODaEquipe) {
  const std::pair<json, std::string> casos[] = {
      {{{"papel_conversa", "dono"}, {"papel_equipe", "admin"}}, "Dono da conversa · Admin da equipe"},
      {{{"papel_conversa", "dono"}}, "Dono da conversa"},
      {{{"papel_equipe", "dono"}}, "Dono da equipe"},
      {{{"papel_conversa", "membro"}, {"papel_equipe", "membro"}}, "Membro"},
      {json::object(), "Membro"},
  };
  for (const auto& [pessoa, papel] : casos) EXPECT_EQ(zerezi::papelNaConversa(pessoa), papel) << pessoa.dump();
}

} // namespace
