#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vexo/nucleo/textos.hpp"

using zerezi::VexoTextos;

TEST(VexoTextos, CadaChaveTemTextoNasTresLinguas) {
  const auto chaves = VexoTextos::chaves();
  EXPECT_EQ(chaves.size(), 44u);
  for (auto chave : chaves)
    for (const char* idioma : {"pt", "en", "ja"}) {
      SCOPED_TRACE(std::string(idioma) + " " + std::string(chave));
      auto texto = VexoTextos::embutido(idioma, chave);
      ASSERT_TRUE(texto.has_value());
      EXPECT_FALSE(texto->empty());
    }
  // The three tables are really three languages.
  EXPECT_NE(VexoTextos("pt").t("enviar"), VexoTextos("en").t("enviar"));
  EXPECT_NE(VexoTextos("en").t("enviar"), VexoTextos("ja").t("enviar"));
}

TEST(VexoTextos, EscolheATabelaPelaLingua) {
  struct Caso {
    const char* idioma;
    const char* esperado;
  };
  for (const auto& c :
       {Caso{"pt", "Registrar este relato"}, Caso{"pt_BR", "Registrar este relato"},
        Caso{"pt-PT", "Registrar este relato"}, Caso{"en", "Submit this report"}, Caso{"es", "Submit this report"},
        Caso{"", "Submit this report"}, Caso{"ja-JP", "この報告を登録"}}) {
    SCOPED_TRACE(c.idioma);
    EXPECT_EQ(VexoTextos(c.idioma).t("registrar"), c.esperado);
  }
}

TEST(VexoTextos, ASubstituicaoVenceEOQueFaltaCaiNoPortuguesEDepoisNaChave) {
  VexoTextos textos("es", [](std::string_view chave) -> std::optional<std::string> {
    if (chave == "enviar") return std::string("Enviar ahora");
    return std::nullopt;
  });
  EXPECT_EQ(textos.t("enviar"), "Enviar ahora");
  EXPECT_EQ(textos.t("fechar"), "Close");
  EXPECT_EQ(textos.t("chave_que_nao_existe"), "chave_que_nao_existe");
  EXPECT_EQ(VexoTextos("pt").t("consentimento_aceitar"), "Autorizar envio");
}
