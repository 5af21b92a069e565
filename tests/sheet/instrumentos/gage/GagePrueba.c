/* A USB gauge library for the tests: the test sets its answer and which
   call fails with which status. */
#include <stdint.h>
#include <string.h>

static char respuesta[256];
static int32_t largo;
static char ultimo[256];
static int falla;          /* 1 Open, 2 Send, 3 Get, 4 Close; 0 none */
static int32_t estado;
static int abiertos;

void GagePruebaAjusta(const char* r, int cual, int32_t st)
{
    strncpy(respuesta, r, sizeof respuesta - 1);
    largo = (int32_t)strlen(respuesta);
    falla = cual;
    estado = st;
}
const char* GagePruebaUltimo(void) { return ultimo; }
int GagePruebaAbiertos(void) { return abiertos; }

int32_t OpenUSB(void)
{
    if (falla == 1)
        return estado;
    ++abiertos;
    return 0;
}
int32_t SendCommandToGage(const char* comando)
{
    if (falla == 2)
        return estado;
    strncpy(ultimo, comando, sizeof ultimo - 1);
    return 0;
}
int32_t GetResponseFromGage(const char** direccion, int32_t* n)
{
    if (falla == 3)
        return estado;
    *direccion = respuesta;
    *n = largo;
    return 0;
}
int32_t CloseUSB(void)
{
    if (falla == 4)
        return estado;
    --abiertos;
    return 0;
}
/* Seventeen arguments never reach it; sixteen are summed. */
int64_t Suma16(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g, int64_t h, int64_t i,
               int64_t j, int64_t k, int64_t l, int64_t m, int64_t n, int64_t o, int64_t p)
{
    return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p;
}
