#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/midias_da_conversa.hpp"

namespace {

using nlohmann::json;
using zerezi::EntradaDeMidias;
using zerezi::MidiasDaConversa;

std::vector<std::string> nomes(const std::vector<json>& anexos) {
  std::vector<std::string> r;
  for (const auto& a : anexos) r.push_back(a.value("nome", ""));
  return r;
}

TEST(MidiasDaConversa, SemAnexosNemLinksDaTresListasVazias) {
  const auto m = MidiasDaConversa::de({{json::array(), "só texto, sem endereço"}, {json::array(), ""}});
  EXPECT_TRUE(m.imagens.empty());
  EXPECT_TRUE(m.arquivos.empty());
  EXPECT_TRUE(m.links.empty());
  EXPECT_EQ(m.total(), 0u);
  EXPECT_EQ(MidiasDaConversa::de({}).total(), 0u);
}

TEST(MidiasDaConversa, AnexosSaemDoMaisNovoParaOMaisAntigoESeparadosPeloTipo) {
  const std::vector<EntradaDeMidias> mensagens = {
      {json::array({{{"nome", "a.png"}, {"tipo", "image/png"}}, {{"nome", "doc.pdf"}, {"tipo", "application/pdf"}}}),
       ""},
      {json::array({{{"nome", "b.jpg"}, {"tipo", "image/jpeg"}},
                    {{"nome", "filme.mp4"}, {"tipo", "video/mp4"}},
                    {{"nome", "sem-tipo"}},
                    {{"nome", "tipo-numero"}, {"tipo", 5}},
                    {{"nome", "maiuscula"}, {"tipo", "Image/png"}}}),
       ""},
      // The same attachment twice is listed twice.
      {json::array({{{"nome", "c.webp"}, {"tipo", "image/webp"}}, {{"nome", "c.webp"}, {"tipo", "image/webp"}}}), ""},
  };
  const auto m = MidiasDaConversa::de(mensagens);
  EXPECT_EQ(nomes(m.imagens), (std::vector<std::string>{"c.webp", "c.webp", "b.jpg", "a.png"}));
  EXPECT_EQ(nomes(m.arquivos),
            (std::vector<std::string>{"filme.mp4", "sem-tipo", "tipo-numero", "maiuscula", "doc.pdf"}));
  EXPECT_EQ(m.total(), 9u);
}

TEST(MidiasDaConversa, LinksDosTextos) {
  struct Caso {
    const char* texto;
    std::vector<std::string> links;
  };
  const Caso casos[] = {
      {"Veja https://exemplo.com/a.", {"https://exemplo.com/a"}},
      {"isso?! http://x.org/p?q=1&r=2?!", {"http://x.org/p?q=1&r=2"}},
      {"(https://entre.parenteses/x) e [https://colchetes.io]", {"https://entre.parenteses/x", "https://colchetes.io"}},
      {"<https://angulos.net/y>, \"https://aspas.dev/z\";", {"https://angulos.net/y", "https://aspas.dev/z"}},
      {"ftp://nao.conta e www.sem-esquema.com", {}},
      {"https://um.com https://um.com; https://dois.com", {"https://um.com", "https://dois.com"}},
      {"linha\nhttps://a.b/c:\tfim", {"https://a.b/c"}},
  };
  for (const auto& c : casos) {
    const auto m = MidiasDaConversa::de({{json::array(), c.texto}});
    EXPECT_EQ(m.links, c.links) << c.texto;
  }
}

TEST(MidiasDaConversa, OMesmoLinkEmDuasMensagensFicaUmaVezNoLugarDaMaisNova) {
  const auto m = MidiasDaConversa::de({
      {json::array(), "antiga: https://repetido.com e https://so-antigo.com"},
      {json::array(), "no meio https://meio.com"},
      {json::array(), "nova: https://repetido.com."},
  });
  EXPECT_EQ(m.links, (std::vector<std::string>{"https://repetido.com", "https://meio.com", "https://so-antigo.com"}));
}

} // namespace
