/* The Wine side of the bridge: the Unix name of a local Windows file name (C:\..., Z:\...)
 * in UTF-8 or the system's code page, in memory the caller frees with free(); NULL for any
 * other name ("host:path"). */
#include <stdlib.h>
#include <string.h>
#include <windef.h>
#include <winbase.h>
#include <winnls.h>

/* Wine names only what exists up to the last folder: a missing folder's name is its nearest
 * existing folder's Unix name with the rest appended, so that the client reports the file
 * missing, as the Windows client does, instead of reading "C" as a host. */
static char* unix_de(WCHAR* largo)
{
    char *nome_unix, *base, *resto, *r;
    WCHAR* barra;
    int n;
    nome_unix = wine_get_unix_file_name(largo);
    if (nome_unix) {
        r = strdup(nome_unix);
        HeapFree(GetProcessHeap(), 0, nome_unix);
        return r;
    }
    barra = NULL;
    for (WCHAR* c = largo + 3; *c; ++c)
        if (*c == L'\\' || *c == L'/') barra = c;
    if (!barra) return NULL;
    *barra = 0;
    base = unix_de(largo);
    *barra = L'\\';
    if (!base) return NULL;
    n = WideCharToMultiByte(CP_UTF8, 0, barra + 1, -1, NULL, 0, NULL, NULL);
    if (n <= 0 || !(resto = malloc(n))) {
        free(base);
        return NULL;
    }
    WideCharToMultiByte(CP_UTF8, 0, barra + 1, -1, resto, n, NULL, NULL);
    for (char* c = resto; *c; ++c)
        if (*c == '\\') *c = '/';
    r = malloc(strlen(base) + strlen(resto) + 2);
    if (r) {
        strcpy(r, base);
        strcat(r, "/");
        strcat(r, resto);
    }
    free(base);
    free(resto);
    return r;
}

char* ponte_caminho_unix(const char* nome, int utf8)
{
    WCHAR* largo;
    char* r;
    int n;
    if (!nome || !(((nome[0] >= 'A' && nome[0] <= 'Z') || (nome[0] >= 'a' && nome[0] <= 'z')) && nome[1] == ':'
                   && (nome[2] == '\\' || nome[2] == '/')))
        return NULL;
    n = MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, 0, nome, -1, NULL, 0);
    if (n <= 0 || !(largo = malloc(n * sizeof(WCHAR)))) return NULL;
    MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, 0, nome, -1, largo, n);
    r = unix_de(largo);
    free(largo);
    return r;
}
