// Images in the context: as images for a model that sees them, otherwise
// as OCR text, a stored-attachment mark or a notice; the recent-failure guard.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/contexto_da_conversa.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/contexto/apoio.hpp"

using namespace zerezi;

namespace teste {
namespace {

constexpr const char* kUmaImagem =
    "[a pessoa anexou 1 imagem, mas o modelo escolhido não enxerga imagens; diga isso se a pergunta depender dela]";

std::string avisoDe(int n) {
  return "[a pessoa anexou " + std::to_string(n) +
         " imagens, mas o modelo escolhido não enxerga imagens; diga isso se a pergunta depender delas]";
}

ProviderProfile ferramentaInstalada(const std::string& runtime) {
  ProviderProfile p("oficial");
  p.access = ProviderAccess::contaOficial;
  p.runtimeId = runtime;
  p.supportsVision = true;
  return p;
}

TEST_F(ContextoTeste, ModeloQueEnxergaRecebeAsImagensEmBase64) {
  const auto png = naBiblioteca("imagens/a.png", std::string("\x89PNG\r\n\0dados", 12));
  const auto jpg = naBiblioteca("imagens/b.jpg", "jpeg-bytes");
  const auto saida = montar(perfilComVisao(), conversa(),
                            {mensagem("m1", "user", {ContentPart::text("o que é?"), imagem(png, "image/png"), imagem(jpg)})});
  ASSERT_EQ(saida.size(), 1u);
  EXPECT_EQ(saida[0].content, "o que é?");
  ASSERT_EQ(saida[0].images.size(), 2u);
  EXPECT_EQ(saida[0].images[0].base64, base64De(std::string("\x89PNG\r\n\0dados", 12)));
  EXPECT_EQ(saida[0].images[0].mime, "image/png");
  EXPECT_EQ(saida[0].images[1].mime, "image/jpeg");
  EXPECT_EQ(extracao.leituras + extracao.guardados, 0);
}

TEST_F(ContextoTeste, ImagemIlegivelSemOutroConteudoNaoGeraMensagem) {
  const auto saida = montar(perfilComVisao(), conversa(),
                            {mensagem("m1", "user", {imagem(zerezi::biblioteca::pastaDasMidias() + "/sumiu.jpg")}),
                             mensagem("m2", "user", {ContentPart::text("e esta?")})});
  ASSERT_EQ(saida.size(), 1u);
  EXPECT_EQ(saida[0].content, "e esta?");
}

TEST_F(ContextoTeste, ModeloQueNaoEnxergaRecebeUmAvisoComONumeroDeImagens) {
  struct Caso {
    ProviderProfile perfil;
    int imagens;
    std::string aviso;
  };
  auto ferramentaSemImagens = ferramentaInstalada("aider");
  extracao.disponivel = false; // no OCR without the maker's provider
  const Caso casos[] = {
      {perfilSemVisao(), 1, kUmaImagem},
      {perfilSemVisao(), 3, avisoDe(3)},
      {ferramentaSemImagens, 2, avisoDe(2)},
  };
  for (const auto& c : casos) {
    std::vector<ContentPart> partes = {ContentPart::text("veja")};
    for (int i = 0; i < c.imagens; ++i)
      partes.push_back(imagem(naBiblioteca("imagens/" + std::to_string(i) + ".jpg", "img")));
    const auto saida = montar(c.perfil, conversa(), {mensagem("m1", "user", partes)});
    ASSERT_EQ(saida.size(), 1u);
    EXPECT_EQ(saida[0].content, "veja\n\n" + c.aviso);
    EXPECT_TRUE(saida[0].images.empty());
  }
  EXPECT_EQ(extracao.leituras, 0);
}

TEST_F(ContextoTeste, FerramentaSemImagensLeAsQuatroMaisRecentesPorOcr) {
  const auto antiga = naBiblioteca("imagens/antiga.jpg", "TEXTO ANTIGO");
  const auto a = naBiblioteca("imagens/a.jpg", "sem-texto");
  const auto abc = naBiblioteca("imagens/abc.jpg", "  ABC  ");
  const auto c = naBiblioteca("imagens/c.jpg", "C");
  const auto d = naBiblioteca("imagens/d.jpg", "D");
  const std::vector<Message> mensagens = {
      mensagem("m1", "user", {ContentPart::text("primeira"), imagem(antiga)}),
      mensagem("m2", "user", {imagem(a), imagem(abc)}),
      mensagem("m3", "assistant", {ContentPart::text("ok")}),
      mensagem("m4", "user", {imagem(c), imagem(d), imagem(c)}),
  };
  const auto saida = montar(ferramentaInstalada("aider"), conversa(), mensagens);
  ASSERT_EQ(saida.size(), 4u);
  // The fifth, older image is only counted.
  EXPECT_EQ(saida[0].content, std::string("primeira\n\n") + kUmaImagem);
  EXPECT_EQ(saida[1].content,
            "[imagem 1 anexada pela pessoa: o modelo não a vê; o Zerezi leu a imagem por OCR e não achou texto "
            "escrito nela. Diga isso se a pergunta depender dela]\n\n"
            "[imagem 2 anexada pela pessoa: o modelo não a vê, então o Zerezi leu a imagem por OCR. Diga à pessoa "
            "que leu a imagem por OCR. Texto escrito na imagem:\nABC\n— fim do texto da imagem 2]");
  EXPECT_NE(saida[3].content.find("Texto escrito na imagem:\nC\n— fim do texto da imagem 3]"), std::string::npos);
  EXPECT_TRUE(saida[3].images.empty());
  // One reading per image path; the repeat is served from the cache.
  EXPECT_EQ(extracao.leituras, 4);
  montar(ferramentaInstalada("aider"), conversa(), mensagens);
  EXPECT_EQ(extracao.leituras, 4);
}

TEST_F(ContextoTeste, FerramentaQueRecebeImagensAsRecebeComoImagens) {
  const auto a = naBiblioteca("imagens/a.jpg", "A");
  const auto saida = montar(ferramentaInstalada("claude"), conversa(), {mensagem("m1", "user", {imagem(a)})});
  ASSERT_EQ(saida.size(), 1u);
  EXPECT_EQ(saida[0].images.size(), 1u);
  EXPECT_EQ(extracao.leituras, 0);
}

TEST_F(ContextoTeste, OcrQueFalhouNaoSeRepeteAntesDeDezMinutos) {
  const auto img = naBiblioteca("imagens/f.jpg", "falha");
  const auto parte = imagem(img);
  EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._textoDaImagemPorOcr(parte)));
  EXPECT_EQ(extracao.leituras, 1);
  EXPECT_TRUE(contextoDaConversa(*estado)._falhouHaPouco("ocr:" + img));
  EXPECT_FALSE(contextoDaConversa(*estado)._falhouHaPouco("anexo:" + img));

  agora += 599'999;
  EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._textoDaImagemPorOcr(parte)));
  EXPECT_EQ(extracao.leituras, 1) << "still inside the 10 minutes";

  agora += 1;
  EXPECT_FALSE(contextoDaConversa(*estado)._falhouHaPouco("ocr:" + img));
  EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._textoDaImagemPorOcr(parte)));
  EXPECT_EQ(extracao.leituras, 2);

  // A file that cannot be read locally is not remembered as a failure.
  const auto sumiu = imagem(zerezi::biblioteca::pastaDasMidias() + "/sumiu.jpg");
  EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._textoDaImagemPorOcr(sumiu)));
  EXPECT_FALSE(contextoDaConversa(*estado)._falhouHaPouco("ocr:" + *sumiu.path()));
  EXPECT_EQ(extracao.leituras, 2);
}

TEST_F(ContextoTeste, MarcaDeAnexoValeSetentaEDuasHorasEResisteAFalhas) {
  const auto img = naBiblioteca("imagens/m.jpg", "M");
  const auto parte = imagem(img);
  EXPECT_EQ(base::rodar(contextoDaConversa(*estado)._marcaDeAnexoDaImagem(parte)),
            std::optional<std::string>("anexo:M"));
  agora += 259'199'999;
  EXPECT_EQ(base::rodar(contextoDaConversa(*estado)._marcaDeAnexoDaImagem(parte)),
            std::optional<std::string>("anexo:M"));
  EXPECT_EQ(extracao.guardados, 1);

  // Expired and the server refuses: the older mark is still given, and the
  // refusal holds the server back for 10 minutes.
  agora += 1;
  extracao.guardarFalha = true;
  EXPECT_EQ(base::rodar(contextoDaConversa(*estado)._marcaDeAnexoDaImagem(parte)),
            std::optional<std::string>("anexo:M"));
  EXPECT_EQ(extracao.guardados, 2);
  EXPECT_TRUE(contextoDaConversa(*estado)._falhouHaPouco("anexo:" + img));
  EXPECT_EQ(base::rodar(contextoDaConversa(*estado)._marcaDeAnexoDaImagem(parte)),
            std::optional<std::string>("anexo:M"));
  EXPECT_EQ(extracao.guardados, 2);

  // A new image that fails has no mark at all.
  const auto outra = imagem(naBiblioteca("imagens/n.jpg", "N"));
  EXPECT_FALSE(base::rodar(contextoDaConversa(*estado)._marcaDeAnexoDaImagem(outra)));
}

TEST_F(ContextoTeste, MarcasSoComUmServidorDaCasaOferecidoNaConversa) {
  const auto img = naBiblioteca("imagens/m.jpg", "M");
  const auto c = conversa("c1");
  const auto msg = mensagem("m1", "user", {ContentPart::text("guarde"), imagem(img)});
  // Without the maker's MCP server in the conversation: no mark.
  EXPECT_EQ(textoDe(perfilComVisao(), msg), "guarde");

  struct Caso {
    std::string url;
    bool ligado;
    bool marca;
  };
  const Caso casos[] = {
      {"https://mcp.zerezi.ai/mcp", true, true},
      {"  https://zerezi.ai/mcp  ", true, true},
      {"https://mcp.zerezi.ai/mcp", false, false},
      {"http://mcp.zerezi.ai/mcp", true, false},
      {"https://mcp.zerezi.ai.example.com/mcp", true, false},
      {"não é endereço", true, false},
  };
  for (const auto& caso : casos) {
    const nlohmann::json servidores = nlohmann::json::array(
        {{{"nome", "Casa"}, {"slug", "casa"}, {"url", caso.url}, {"ligado", caso.ligado}}});
    base::rodar(store->setServidoresMcp(servidores.dump()));
    base::rodar(store->setMcpsPorConversa({{"c1", {"casa"}}}));
    EXPECT_EQ(contextoDaConversa(*estado)._mcpDaCasaNaConversa(c), caso.marca) << caso.url;
    const std::string t = textoDe(perfilComVisao(), msg);
    EXPECT_EQ(t, caso.marca ? "guarde\n\nanexo:M" : "guarde") << caso.url;
    // The maker's own profiles never get marks.
    auto casa = perfilComVisao();
    casa.presetId = "zerezi";
    EXPECT_EQ(textoDe(casa, msg), "guarde") << caso.url;
  }
}

} // namespace
} // namespace teste
